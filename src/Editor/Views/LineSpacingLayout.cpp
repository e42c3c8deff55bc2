#include "Editor/Views/LineSpacingLayout.h"

#include <QScopeGuard>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>
#include <utility>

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
    // Heard before anyone else hears of the change, the colouring above all.
    connect(document, &QTextDocument::contentsChange, this,
            &LineSpacingLayout::noteLineBeforeChange);
}

void LineSpacingLayout::noteLineBeforeChange(int from, int charsRemoved, int charsAdded)
{
    // An edit within one line. Its colours are set again before it is laid
    // out, which drops its rows; the plain-text layout would then lay the
    // line out once only to learn how tall it was before, and again for the
    // change. Its rows still stand as they were here, so its height is kept
    // for that question.
    Q_UNUSED(charsRemoved);
    m_lineBefore.reset();
    const QTextBlock block = document()->findBlock(from);
    if (!block.isValid() || block.layout()->lineCount() == 0 ||
        from + std::max(charsAdded, 1) > block.position() + block.length())
        return;
    m_lineBefore = LineBefore{block.position(), blockBoundingRect(block)};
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

void LineSpacingLayout::setEndSpace(qreal above, qreal below)
{
    m_spaceAbove = above;
    m_spaceBelow = below;
}

void LineSpacingLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    if (m_settingOption)
        return;
    // Qt's plain-text layout reads the removed and the added characters
    // together as the stretch of the new text to lay out again. A keystroke
    // whose line is coloured at once arrives as that whole line removed and
    // added, so the stretch reached into the lines below it, and every
    // keystroke laid those out and repainted the whole view. What changed in
    // the new text is the added characters only; where none were added, the
    // line that lost characters.
    Q_UNUSED(charsRemoved);
    const int changed = std::max(charsAdded, 1);
    m_inChange = true;
    const QTextBlock line = document()->findBlock(from);
    // A change within one line is laid out at once, in that line's mode.
    if (line.isValid() && from + changed <= line.position() + line.length())
        withWrapOf(line, [&] { QPlainTextDocumentLayout::documentChanged(from, 0, changed); });
    else
        QPlainTextDocumentLayout::documentChanged(from, 0, changed);
    m_inChange = false;
    m_lineBefore.reset();
}

QRectF LineSpacingLayout::blockBoundingRect(const QTextBlock &block) const
{
    if (m_inChange && m_lineBefore && block.position() == m_lineBefore->position &&
        block.layout()->lineCount() == 0) {
        // The edited line as it was (see noteLineBeforeChange); asked once.
        const QRectF before = m_lineBefore->rect;
        m_lineBefore.reset();
        return before;
    }
    // The base lays the line out first when it has no layout yet (after an
    // edit of it, or when it first comes into view); its rectangle reaches
    // down to the last row as the rows stand now.
    QRectF rect;
    if (block.isValid() && block.layout()->lineCount() == 0 && block.position() != m_wrapChosenFor)
        const_cast<LineSpacingLayout *>(this)->withWrapOf(
            block, [&] { rect = QPlainTextDocumentLayout::blockBoundingRect(block); });
    else
        rect = QPlainTextDocumentLayout::blockBoundingRect(block);
    if (!block.isVisible())
        return rect;
    QTextLayout *layout = block.layout();
    if (layout->lineCount() == 0)
        return rect;
    const bool first = !block.previous().isValid();
    const bool last = !block.next().isValid();
    if (m_spacing == 0 && !(first && m_spaceAbove != 0) && !(last && m_spaceBelow != 0))
        return rect;
    // The base measured the rows where they stood; the rectangle grows by
    // how far the last one moved.
    rect.setHeight(rect.height() + placeRows(*layout, first ? m_spaceAbove : 0) + m_spacing +
                   (last ? m_spaceBelow : 0));
    return rect;
}

void LineSpacingLayout::keepShapesOfCaretLine(const QTextBlock &caretLine)
{
    // Qt lets go of a line's shaped text after laying it out and after
    // drawing it, and shapes the whole line again each time it places the
    // caret: a keystroke places it four or five times (the new position,
    // the old and new caret rectangles to repaint, the view following it,
    // the drawing), and each blink once more. Every key in a paragraph paid
    // for that, and a line of hundreds of thousands of characters (a note
    // of many tags, a pasted log) held the window for most of each blink.
    // The caret's line keeps its shapes, at about 40 bytes a character,
    // and lets go of them once the caret leaves it; Qt shapes it afresh at
    // every change of its text or colours.
    const int keep = caretLine.blockNumber();
    if (keep == m_shapesKept && caretLine.layout()->cacheEnabled())
        return;
    // Looked up again by number: a handle kept across edits could name a
    // line that is gone. Letting go of whichever line the number names now
    // costs nothing.
    if (const QTextBlock before = document()->findBlockByNumber(m_shapesKept); before.isValid())
        before.layout()->setCacheEnabled(false);
    m_shapesKept = keep;
    caretLine.layout()->setCacheEnabled(true);
}

bool LineSpacingLayout::wrapsAnywhere(QStringView text)
{
    if (text.size() <= longRun)
        return false;
    // The break opportunities are the ones Qt's line layout finds. Each
    // run weighs its length once for every character in it.
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text.data(), text.size());
    qsizetype runStart = 0;
    double weight = 0;
    for (qsizetype at = breaks.toNextBoundary(); at != -1; at = breaks.toNextBoundary()) {
        weight += double(at - runStart) * double(at - runStart);
        runStart = at;
    }
    return weight > double(longRun) * double(text.size());
}

void LineSpacingLayout::withWrapOf(const QTextBlock &line, const std::function<void()> &layOut)
{
    // A short line wraps in the view's own mode, which is the document's
    // unless another line's is set for now.
    if (!m_ownOption && line.length() <= longRun) {
        layOut();
        return;
    }
    const QTextOption current = document()->defaultTextOption();
    QTextOption wanted = m_ownOption.value_or(current);
    const QTextOption::WrapMode own = wanted.wrapMode();
    if ((own == QTextOption::WordWrap || own == QTextOption::WrapAtWordBoundaryOrAnywhere) &&
        wrapsAnywhere(line.text()))
        wanted.setWrapMode(QTextOption::WrapAnywhere);

    // The base asks for the line's rectangle while laying it out; the mode
    // stands chosen for it meanwhile.
    const int chosenBefore = std::exchange(m_wrapChosenFor, line.position());
    const auto restoreChoice = qScopeGuard([&] { m_wrapChosenFor = chosenBefore; });
    if (wanted.wrapMode() == current.wrapMode()) {
        layOut();
        return;
    }
    const bool outermost = !m_ownOption;
    if (outermost)
        m_ownOption = current;
    setWrapOption(wanted);
    layOut();
    setWrapOption(current);
    if (outermost)
        m_ownOption.reset();
}

void LineSpacingLayout::setWrapOption(const QTextOption &option)
{
    // The document tells its layout that all of its text changed; the
    // lines already laid out keep their rows, and no character changed.
    m_settingOption = true;
    document()->setDefaultTextOption(option);
    m_settingOption = false;
}

qreal LineSpacingLayout::placeRows(QTextLayout &layout, qreal top) const
{
    const int rows = layout.lineCount();
    if (rows < 2 && top == 0)
        return 0;
    // The rows are placed all at once, so the first two tell whether the
    // rest stand where they belong as well.
    const QTextLine first = layout.lineAt(0);
    if (qAbs(first.y() - top) < 0.01 &&
        (rows < 2 ||
         qAbs(layout.lineAt(1).y() - (first.y() + advance(first) + m_spacing)) < 0.01))
        return 0;
    const qreal lastBefore = layout.lineAt(rows - 1).y();
    qreal y = top;
    for (int i = 0; i < rows; ++i) {
        QTextLine row = layout.lineAt(i);
        row.setPosition(QPointF(row.x(), y));
        y += advance(row) + m_spacing;
    }
    return layout.lineAt(rows - 1).y() - lastBefore;
}
