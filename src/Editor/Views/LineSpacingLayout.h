#pragma once

#include <QPlainTextDocumentLayout>
#include <QRectF>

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

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    // Places the rows of a laid-out line from `top` down, apart by the
    // spacing; returns how far its last row moved (nothing when the rows
    // already stood so).
    qreal placeRows(QTextLayout &layout, qreal top) const;
    void noteLineBeforeChange(int from, int charsRemoved, int charsAdded);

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
};
