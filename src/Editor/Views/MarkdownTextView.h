#pragma once

#include "Base/Views/PlainTextInput.h"
#include "Editor/DocumentText.h"
#include "Editor/EditorTextView.h"
#include "Editor/Highlighting/MarkdownEditorStyle.h"
#include "Editor/MarkdownTextViewFields.h"
#include "Editor/Text/TextEditPlan.h"

#include <QScopeGuard>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class LineSpacingLayout;
class MarkdownHighlighter;
class YieldingWidth;
class QMimeData;

// The Markdown source editor of a note: plain text with the editor's own
// keys (paired brackets and quotes, indenting, list continuation), the
// formatting commands, image paste and drop, and the image line's size menu.
// Every rule it carries out is one undo step. The owner calls apply() with
// its current fields whenever they may have changed; the view reports the
// user's edits and its own scrolling through the fields' callbacks.
//
// The view lays out a note line by line (LineSpacingLayout): an edit lays
// out again only the lines it touched, however long the note, and opening
// a note lays out only what comes into view. It scrolls by rows of text.
class MarkdownTextView : public PlainTextInput, public EditorTextView
{
    Q_OBJECT
public:
    // Keeps the view clear of the scroll after it followed the preview, so
    // that its own move is not reported back.
    static constexpr int followQuietMs = 50;

    explicit MarkdownTextView(const MarkdownTextViewFields &fields = {}, QWidget *parent = nullptr);
    ~MarkdownTextView() override;

    void apply(const MarkdownTextViewFields &fields);

    // The text as the note stores it: line feeds between lines, no-break
    // spaces kept. Read from the document at each call.
    QString text() const { return m_text->text(); }
    // The same text as the owner is handed it: read when asked.
    const DocumentText &documentText() const { return *m_text; }
    TextRange selectedRange() const;
    void setSelectedRange(TextRange range);

    // Carries out an edit as one undo step; false when it no longer fits
    // the text.
    bool applyPlan(const TextEditPlan &plan);
    // The same for a plan made for the lines around the selection alone,
    // which begin at `linesStart` in the text.
    bool applyPlan(TextEditPlan plan, qsizetype linesStart);
    // Replaces a range as typing would (one undo step, reported like an
    // edit); the caret ends after the inserted text.
    void replaceRange(TextRange range, const QString &replacement);

    // The formatting commands.
    void wrapSelection(const QString &prefix, const QString &suffix,
                       const QString &placeholder) override;
    void insertBlock(const QString &block) override;
    void insertLink() override;
    void setHeading(int level) override;
    void toggleLinePrefix(const QString &prefix) override;

    // As the editor model sees the view.
    QObject *textViewObject() override { return this; }
    void focusTextView() override;
    void replaceText(int start, int length, const QString &text) override;

    // Inserts the image the data holds, if any, through the owner's image
    // callback; true when the data held an image (whether or not the owner
    // answered with text).
    bool insertImageFrom(const QMimeData &mime);

    // Keeps the view wide enough for readableColumns characters of its
    // font beside its insets, following its font: where the window has
    // too little room for every column, the other panes give way first
    // (YieldingWidth), and the text last, down to half as many.
    void keepReadableWidth();
    static constexpr int readableColumns = 30;
    // The view's width that shows `columns` average characters a line.
    int widthForColumns(int columns) const;

    const MarkdownEditorStyle &style() const { return m_style; }
    MarkdownHighlighter *highlighter() const { return m_highlighter; }
    bool isFollowingPreview() const { return m_followingPreview; }

signals:
    // The selected range changed (also when only the caret moved).
    void selectedRangeChanged();

protected:
    bool viewportEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void setTextFromOutside(const QString &text);
    void applyTheme(const Theme &theme);
    void documentContentsChange(int from, int charsRemoved, int charsAdded);
    [[nodiscard]] QScopeGuard<std::function<void()>> noteRowBeforeInput();
    void keepCaretClearOfTheBottom();
    void scrolled(int value);
    void followPreview(double percent);

    MarkdownTextViewFields m_fields;
    MarkdownEditorStyle m_style;
    YieldingWidth *m_readableWidth = nullptr;
    LineSpacingLayout *m_layout = nullptr;
    MarkdownHighlighter *m_highlighter = nullptr;
    std::optional<Theme> m_lastAppliedTheme;
    // The document's text, read from it when asked: the view keeps no copy
    // of a note's text, so that a keystroke moves only what it changes.
    // The owner is handed this; it keeps the last text once the view goes.
    std::shared_ptr<DocumentText> m_text;
    // The text last set from outside, as it was given (its line breaks may
    // be other than the document's), until the view reports a change.
    QString m_outsideText;
    bool m_reportedOwnText = false;
    bool m_settingText = false;
    // The scroll position last seen, reported or not.
    int m_scrollValue = 0;
    bool m_followingPreview = false;
    // The caret moved; the view's row at the top before it did (noted
    // before the input that moved it, while that is handled).
    bool m_caretCheckPending = false;
    int m_rowBeforeCaretMove = 0;
    bool m_rowBeforeInputKnown = false;
    bool m_pageMove = false;
    QTimer m_followTimer;
};
