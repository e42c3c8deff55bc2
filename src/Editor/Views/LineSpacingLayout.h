#pragma once

#include <QPlainTextDocumentLayout>
#include <QRectF>

#include <optional>

class QTextLayout;

// The source editor's document layout: Qt's plain-text layout, which after
// an edit lays out only the lines the edit touched, with extra space below
// every row of text (the rows of a wrapped line included). A row is as tall
// as its own fonts make it, so heading lines stand taller than prose.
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

    QRectF blockBoundingRect(const QTextBlock &block) const override;

    // Told where the caret is, so that a very long line under it is not
    // shaped again on every blink.
    void keepShapesOfCaretLine(const QTextBlock &caretLine);

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    // Moves the rows of a laid-out line apart by the spacing; returns how
    // far its last row moved (nothing when the rows already stood apart).
    qreal spaceRows(QTextLayout &layout) const;
    void noteLineBeforeChange(int from, int charsRemoved, int charsAdded);

    qreal m_spacing = 0;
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
