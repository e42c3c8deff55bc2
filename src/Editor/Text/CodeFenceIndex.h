#pragma once

#include <QTextBlock>

#include <optional>

class QTextDocument;

// Where the last line holding a code fence ("```") starts, kept up to date
// from the document's change notices so that no keystroke rescans the
// note. A line inside an opened fence is code only when a fence still
// follows it; that is all the highlighter asks.
class CodeFenceIndex
{
public:
    explicit CodeFenceIndex(QTextDocument &document);

    // Reads the whole document again.
    void rebuild();

    // Takes in a change (as QTextDocument::contentsChange reports it).
    // Answers the range of positions [first, end) whose lines may now see a
    // fence after them where they did not, or the other way round.
    std::optional<std::pair<int, int>> update(int from, int charsRemoved, int charsAdded);

    // Whether a line after the block holds a fence.
    bool fenceFollows(const QTextBlock &block) const { return m_lastFence > block.position(); }

private:
    int lastFenceFrom(QTextBlock block) const;

    QTextDocument &m_document;
    int m_lastFence = -1;
};
