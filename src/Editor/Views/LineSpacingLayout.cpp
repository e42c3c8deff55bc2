#include "Editor/Views/LineSpacingLayout.h"

#include <QTextBlock>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>

namespace {

// How far the plain-text layout puts the next row below this one: its
// height, less a negative leading rounded towards zero.
qreal advance(const QTextLine &row)
{
    return row.height() + (row.leading() < 0 ? qCeil(row.leading()) : 0);
}

} // namespace

LineSpacingLayout::LineSpacingLayout(QTextDocument *document)
    : QPlainTextDocumentLayout(document)
{
}

void LineSpacingLayout::setLineSpacing(qreal spacing)
{
    if (spacing == m_spacing)
        return;
    m_spacing = spacing;
    // Every line's height changed: the views draw again and measure their
    // scroll range again.
    requestUpdate();
    emit documentSizeChanged(documentSize());
}

void LineSpacingLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    // Qt's plain-text layout reads the removed and the added characters
    // together as the stretch of the new text to lay out again. A keystroke
    // whose line is coloured at once arrives as that whole line removed and
    // added, so the stretch reached into the lines below it, and every
    // keystroke laid those out and repainted the whole view. What changed in
    // the new text is the added characters only; where none were added, the
    // line that lost characters.
    Q_UNUSED(charsRemoved);
    QPlainTextDocumentLayout::documentChanged(from, 0, std::max(charsAdded, 1));
}

QRectF LineSpacingLayout::blockBoundingRect(const QTextBlock &block) const
{
    // The base lays the line out first when it has no layout yet (after an
    // edit of it, or when it first comes into view); its rectangle reaches
    // down to the last row as the rows stand now.
    QRectF rect = QPlainTextDocumentLayout::blockBoundingRect(block);
    if (m_spacing == 0 || !block.isVisible())
        return rect;
    QTextLayout *layout = block.layout();
    if (layout->lineCount() == 0)
        return rect;
    rect.setHeight(rect.height() + spaceRows(*layout) + m_spacing);
    return rect;
}

qreal LineSpacingLayout::spaceRows(QTextLayout &layout) const
{
    const int rows = layout.lineCount();
    if (rows < 2)
        return 0;
    // The rows are placed all at once, so the first two tell whether the
    // rest stand apart as well.
    const QTextLine first = layout.lineAt(0);
    if (qAbs(layout.lineAt(1).y() - (first.y() + advance(first) + m_spacing)) < 0.01)
        return 0;
    const qreal lastBefore = layout.lineAt(rows - 1).y();
    qreal y = first.y();
    for (int i = 0; i < rows; ++i) {
        QTextLine row = layout.lineAt(i);
        row.setPosition(QPointF(row.x(), y));
        y += advance(row) + m_spacing;
    }
    return layout.lineAt(rows - 1).y() - lastBefore;
}
