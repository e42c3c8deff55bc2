#pragma once

#include <QWidget>

class MarkdownGuideViewModel;
class PreviewView;
class QListWidget;
class QPlainTextEdit;
class ThemeManager;

// The Markdown guide: a list of topics, the selected topic's sample as
// selectable monospaced source, and the same sample rendered in the preview
// page with the current theme. Re-rendered when the topic or the theme
// changes; starts at the headings each time it is opened: closing it goes
// back to them, so a window kept for the next opening needs no work then.
class MarkdownGuideView : public QWidget
{
    Q_OBJECT
public:
    explicit MarkdownGuideView(ThemeManager &themeManager, QWidget *parent = nullptr);

    MarkdownGuideViewModel &viewModel() const { return *m_viewModel; }
    QListWidget *sectionList() const { return m_sectionList; }
    QPlainTextEdit *sourceView() const { return m_sourceView; }
    PreviewView *previewView() const { return m_previewView; }

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void showSelectedSection();
    void updatePreview();
    void updateTexts();

    ThemeManager &m_themeManager;
    MarkdownGuideViewModel *m_viewModel;
    QListWidget *m_sectionList;
    QPlainTextEdit *m_sourceView;
    PreviewView *m_previewView;
};
