#include "Editor/Text/CodeFenceIndex.h"

#include "Editor/Highlighting/MarkdownHighlightRules.h"

#include <QTextDocument>

#include <algorithm>

CodeFenceIndex::CodeFenceIndex(QTextDocument &document)
    : m_document(document)
{
    rebuild();
}

void CodeFenceIndex::rebuild()
{
    m_lastFence = lastFenceFrom(m_document.lastBlock());
}

std::optional<std::pair<int, int>> CodeFenceIndex::update(int from, int charsRemoved,
                                                          int charsAdded)
{
    const int previous = m_lastFence;
    const QTextBlock first = m_document.findBlock(from);
    QTextBlock last = m_document.findBlock(from + charsAdded);
    if (!last.isValid())
        last = m_document.lastBlock();
    if (!first.isValid()) {
        rebuild();
    } else if (previous >= 0 && previous > from + charsRemoved) {
        // The last fence line lies after the change, untouched: it only moves.
        m_lastFence = previous + charsAdded - charsRemoved;
    } else {
        // A fence in the changed lines is the last one now; before them only
        // an untouched earlier one can be.
        int found = -1;
        for (QTextBlock block = last; block.isValid(); block = block.previous()) {
            if (MarkdownHighlightRules::containsFence(block.text())) {
                found = block.position();
                break;
            }
            if (block == first)
                break;
        }
        if (found < 0) {
            if (previous >= 0 && previous < first.position())
                found = previous;
            else
                found = lastFenceFrom(first.previous());
        }
        m_lastFence = found;
    }

    // Map the old position into the new text to see which lines changed
    // sides; a touched line counts from the start of the change.
    int before = previous;
    if (previous > from + charsRemoved)
        before = previous + charsAdded - charsRemoved;
    else if (previous >= first.position())
        before = first.position();
    if (before == m_lastFence)
        return std::nullopt;
    return std::make_pair(std::max(0, std::min(before, m_lastFence)),
                          std::max(before, m_lastFence));
}

int CodeFenceIndex::lastFenceFrom(QTextBlock block) const
{
    for (; block.isValid(); block = block.previous()) {
        if (MarkdownHighlightRules::containsFence(block.text()))
            return block.position();
    }
    return -1;
}
