#pragma once

#include "Editor/Highlighting/MarkdownEditorStyle.h"
#include "Editor/Highlighting/MarkdownHighlightRules.h"
#include "Editor/Text/CodeFenceIndex.h"

#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QTimer>

#include <array>
#include <functional>
#include <optional>

// Colours a Markdown document line by line with MarkdownHighlightRules, as
// formats of the layout only: the text itself, its undo history and its
// change notices are never touched. A keystroke colours its own line, and
// the lines after it only while their carried state changes. Work that
// would hold the window longer than a few milliseconds (typing "```" at the
// top of a long note, loading one, a new theme) goes on in short slices from
// the event loop, the visible lines first.
class MarkdownHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    // Longest time one change or one slice colours before the rest waits for
    // the next turn of the event loop.
    static constexpr int changeBudgetMs = 5;
    static constexpr int sliceBudgetMs = 4;

    // Install it while the document is still empty: the first text then
    // arrives as an ordinary change.
    MarkdownHighlighter(QTextDocument &document, const MarkdownEditorStyle &style);
    ~MarkdownHighlighter() override;

    void setStyle(const MarkdownEditorStyle &style);

    // Positions [first, last] of the document that are on screen; slices
    // colour these first.
    void setVisibleRange(std::function<std::pair<int, int>()> visibleRange);

    // Milliseconds from any fixed moment, read to tell when a change has
    // used up its budget; a steady clock unless one is given (a test's
    // clock decides whether a change runs out of time).
    using Clock = std::function<qint64()>;
    void setClock(Clock clock);

    bool hasPendingWork() const { return m_chainFrom >= 0 || m_dirtyFrom >= 0; }
    // Colours everything still waiting, now.
    void finishPendingWork();

protected:
    void highlightBlock(const QString &text) override;

private:
    void documentChanged(int from, int charsRemoved, int charsAdded);
    void markDirty(int from, int to);
    void colourSlice(qint64 budgetMs);
    // Colours one line and gives it its state without the per-line layout
    // pass of the base class; widens `changed` to cover it. True when the
    // line's state changed.
    bool colourDirectly(QTextBlock block, std::pair<int, int> &changed);
    void scheduleSlice();
    const QTextCharFormat &format(const MarkdownHighlightRules::CharStyle &style);

    CodeFenceIndex m_fences;
    MarkdownEditorStyle m_style;
    std::array<std::optional<QTextCharFormat>, 256> m_formats;
    std::function<std::pair<int, int>()> m_visibleRange;

    // The run being coloured: the changed positions [m_runFrom, m_runEnd)
    // are always given their state, and a budget measured from its start.
    Clock m_clock;
    std::optional<qint64> m_runStartedMs;
    int m_runBudgetMs = changeBudgetMs;
    int m_runFrom = 0;
    int m_runEnd = 0;
    bool m_inSlice = false;

    // A cascade cut short: the lines from here on may carry a stale state.
    int m_chainFrom = -1;
    // Lines [m_dirtyFrom, m_dirtyTo) whose states are right but colours may
    // be stale; the visible ones go first when m_visibleFirst is set.
    int m_dirtyFrom = -1;
    int m_dirtyTo = -1;
    bool m_visibleFirst = false;
    QTimer m_sliceTimer;
    QMetaObject::Connection m_changes;
};
