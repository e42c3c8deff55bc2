#pragma once

#include <QPlainTextDocumentLayout>
#include <QRectF>
#include <QStringView>
#include <QTextOption>

#include <functional>
#include <optional>

class QTextLayout;

// The source editor's document layout: Qt's plain-text layout, which after
// an edit lays out only the lines the edit touched, with extra space below
// every row of text (the rows of a wrapped line included). A row is as tall
// as its own fonts make it, so heading lines stand taller than prose.
//
// Space above the first line and below the last can be added beyond the
// document's margin. Qt's layout measures every line with its margin but,
// when the widest line narrows, finds the next widest by walking the whole
// document with a fixed margin of 4 (its default); with any other margin
// the edited line keeps passing for the widest, and every keystroke that
// narrows it walks every line of the note. So the document keeps the
// default margin and the view's insets come from here and from its own
// margins.
//
// A line made mostly of long runs without a break opportunity (a pasted
// image as a data: address, a key, minified JSON, a hex dump) wraps
// anywhere; every other line wraps at word boundaries. Qt's word wrap
// measures each row on to the end of the run it stops in, so a run of n
// characters costs it about n * n / (2 * a row's characters): a line of
// 400 KB without a space held the window for half a minute, where
// wrapping it anywhere takes a fraction of a second.
class LineSpacingLayout : public QPlainTextDocumentLayout
{
    Q_OBJECT
public:
    explicit LineSpacingLayout(QTextDocument *document);

    qreal lineSpacing() const { return m_spacing; }
    // The space below each row, in pixels. Every line takes a new spacing
    // when it is next measured; the views repaint and rescale their scroll
    // bars at once.
    void setLineSpacing(qreal spacing);

    // Space above the first line and below the last, in pixels, beyond
    // the document's margin. Set before the text is laid out.
    void setEndSpace(qreal above, qreal below);

    QRectF blockBoundingRect(const QTextBlock &block) const override;

    // Told where the caret is, so that the line under it is not shaped
    // again each time the caret is placed or drawn.
    void keepShapesOfCaretLine(const QTextBlock &caretLine);

    // Whether a line of this text wraps anywhere: when its characters
    // stand, on average, in runs without a break opportunity longer than
    // longRun. Word wrap costs a character about the length of its run.
    static bool wrapsAnywhere(QStringView text);
    static constexpr qsizetype longRun = 512;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    // Places the rows of a laid-out line from `top` down, apart by the
    // spacing; returns how far its last row moved (nothing when the rows
    // already stood so).
    qreal placeRows(QTextLayout &layout, qreal top) const;
    void noteLineBeforeChange(int from, int charsRemoved, int charsAdded);
    // Runs `layOut` with the document's wrap mode set to the one `line`
    // wraps in, and the view's own mode back afterwards.
    void withWrapOf(const QTextBlock &line, const std::function<void()> &layOut);
    void setWrapOption(const QTextOption &option);

    qreal m_spacing = 0;
    qreal m_spaceAbove = 0;
    qreal m_spaceBelow = 0;
    // The number of the line that keeps its shapes, or -1.
    int m_shapesKept = -1;

    // The rectangle of a line as it stood before an edit of it, while the
    // edit is being laid out.
    struct LineBefore
    {
        int position = 0;
        QRectF rect;
    };
    mutable std::optional<LineBefore> m_lineBefore;
    bool m_inChange = false;

    // Qt's plain-text layout takes each line's wrap mode from the
    // document's text option, so a line that wraps otherwise is laid out
    // with that option set for the time being. While it is, the view's
    // own option is kept here, and so is the position of the line whose
    // mode was chosen; setting the option announces a change of the whole
    // document, which is not one.
    std::optional<QTextOption> m_ownOption;
    int m_wrapChosenFor = -1;
    bool m_settingOption = false;
};
