#pragma once

#include "App/GuideSection.h"

#include <QObject>
#include <QString>

struct Theme;

// The state of the Markdown guide window: the selected topic, which starts
// at the headings each time a guide is created, and the page that shows its
// sample rendered.
class MarkdownGuideViewModel : public QObject
{
    Q_OBJECT
public:
    explicit MarkdownGuideViewModel(QObject *parent = nullptr);

    GuideSection selectedSection() const { return m_selectedSection; }
    // Emits selectedSectionChanged() only when the section really changes.
    void setSelectedSection(GuideSection section);

    // The selected sample, shown as source text.
    QString sourceText() const { return m_selectedSection.markdown(); }

    // A sample rendered to HTML (no image passes), with bundled pictures in
    // place of the samples' image addresses and every table in a box of its
    // own that scrolls sideways when the pane is narrower than the table.
    static QString renderedSample(const QString &markdown);
    // The preview page of a sample with a theme's CSS: the rendered sample
    // inside the fixed page texts.
    static QString page(const QString &markdown, const Theme &theme);

signals:
    void selectedSectionChanged();

private:
    GuideSection m_selectedSection = GuideSection::headings;
};
