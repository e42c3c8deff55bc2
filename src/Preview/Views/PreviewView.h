#pragma once

#include "Preview/PreviewViewFields.h"

#include <QWidget>

class PreviewViewCoordinator;
class WebEnginePreview;

// Shows a preview page in a web view. The owner calls apply() with its
// current fields whenever they may have changed; the view loads the full page
// once and afterwards replaces only the body (or, with an empty body, reloads
// each changed page), follows the editor's scroll position and reports its
// own scrolling through onScrollChanged. Clicked links never leave the page.
class PreviewView : public QWidget
{
    Q_OBJECT
public:
    explicit PreviewView(const PreviewViewFields &fields = {}, QWidget *parent = nullptr);
    ~PreviewView() override;

    void apply(const PreviewViewFields &fields);

    WebEnginePreview *webView() const { return m_webView; }
    PreviewViewCoordinator *coordinator() const { return m_coordinator; }

private:
    // The theme's page colour stands behind the page until it paints.
    void showThemeBackground(const Theme &theme);

    WebEnginePreview *m_webView;
    PreviewViewCoordinator *m_coordinator;
};
