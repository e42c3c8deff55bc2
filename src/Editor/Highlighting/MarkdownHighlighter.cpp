#include "Editor/Highlighting/MarkdownHighlighter.h"

#include <QTextDocument>
#include <QTextLayout>

#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <limits>

using namespace MarkdownHighlightRules;

namespace {

int styleKey(const CharStyle &style)
{
    return int(style.font) | (int(style.color) << 3) | (style.codeBackground ? 64 : 0) |
        (style.underline ? 128 : 0);
}

// A position after an edit of [from, from + removed) that became
// [from, from + added): positions behind it move, positions inside it go
// to its start.
int moved(int position, int from, int removed, int added)
{
    if (position < from)
        return position;
    if (position >= from + removed)
        return position + added - removed;
    return from;
}

qint64 steadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

MarkdownHighlighter::MarkdownHighlighter(QTextDocument &document, const MarkdownEditorStyle &style)
    : QSyntaxHighlighter(static_cast<QObject *>(nullptr))
    , m_fences(document)
    , m_style(style)
    , m_clock(steadyMilliseconds)
{
    setParent(&document);
    // A document tells of its changes only once it has a layout.
    document.documentLayout();
    m_sliceTimer.setSingleShot(true);
    m_sliceTimer.setInterval(0);
    connect(&m_sliceTimer, &QTimer::timeout, this, [this] { colourSlice(sliceBudgetMs); });
    // Connected ahead of the highlighter's own handler, so that the fence
    // index and the run are ready before any line of the change is coloured.
    m_changes = connect(&document, &QTextDocument::contentsChange, this,
                        &MarkdownHighlighter::documentChanged);
    setDocument(&document);
    if (!document.isEmpty())
        markDirty(0, document.characterCount());
}

MarkdownHighlighter::~MarkdownHighlighter()
{
    // The base class clears the colours on its way out, which the document
    // reports as a change; this part is gone by then.
    disconnect(m_changes);
}

void MarkdownHighlighter::setStyle(const MarkdownEditorStyle &style)
{
    m_style = style;
    m_formats.fill(std::nullopt);
    if (document())
        markDirty(0, document()->characterCount());
}

void MarkdownHighlighter::setVisibleRange(std::function<std::pair<int, int>()> visibleRange)
{
    m_visibleRange = std::move(visibleRange);
}

void MarkdownHighlighter::setClock(Clock clock)
{
    m_clock = clock ? std::move(clock) : Clock(steadyMilliseconds);
}

void MarkdownHighlighter::finishPendingWork()
{
    m_sliceTimer.stop();
    while (hasPendingWork())
        colourSlice(std::numeric_limits<qint64>::max());
}

void MarkdownHighlighter::documentChanged(int from, int charsRemoved, int charsAdded)
{
    if (m_inSlice)
        return;
    if (const auto flipped = m_fences.update(from, charsRemoved, charsAdded))
        markDirty(flipped->first, flipped->second);
    if (m_chainFrom >= 0)
        m_chainFrom = moved(m_chainFrom, from, charsRemoved, charsAdded);
    if (m_dirtyFrom >= 0) {
        m_dirtyFrom = moved(m_dirtyFrom, from, charsRemoved, charsAdded);
        m_dirtyTo = std::max(m_dirtyFrom, moved(m_dirtyTo, from, charsRemoved, charsAdded) + 1);
    }
    m_runFrom = from;
    m_runEnd = from + charsAdded + 1;
    m_runBudgetMs = changeBudgetMs;
    m_runStartedMs = m_clock();
}

void MarkdownHighlighter::highlightBlock(const QString &text)
{
    const QTextBlock block = currentBlock();
    const LineState previous = LineState::fromInt(previousBlockState());
    const bool overBudget = m_runStartedMs && m_clock() - *m_runStartedMs > m_runBudgetMs;

    if (overBudget && block.position() >= m_runEnd) {
        // A cascade past the changed lines: stop it here, keeping this
        // line's state and colours, and go on from here in a later slice.
        const QList<QTextLayout::FormatRange> formats = block.layout()->formats();
        for (const QTextLayout::FormatRange &range : formats)
            setFormat(range.start, range.length, range.format);
        if (m_chainFrom < 0 || block.position() < m_chainFrom)
            m_chainFrom = block.position();
        scheduleSlice();
        return;
    }
    // The line where the change starts is coloured with the change itself,
    // however long getting here took: a very long line (a note of many
    // thousands of tags) takes a while before its colouring even starts,
    // and colouring it in a later slice would lay it out a second time.
    if (overBudget && !block.contains(m_runFrom)) {
        // A changed line while time has run out (a whole new text): carry
        // its state on now and colour it in a later slice.
        setCurrentBlockState(nextState(text, previous).toInt());
        markDirty(block.position(), block.position() + block.length());
        return;
    }

    const LineResult result = highlightLine(text, previous, m_fences.fenceFollows(block));
    for (const StyleRun &run : result.runs)
        setFormat(int(run.start), int(run.length), format(run.style));
    setCurrentBlockState(result.next.toInt());
}

void MarkdownHighlighter::markDirty(int from, int to)
{
    if (m_dirtyFrom < 0) {
        m_dirtyFrom = from;
        m_dirtyTo = to;
    } else {
        m_dirtyFrom = std::min(m_dirtyFrom, from);
        m_dirtyTo = std::max(m_dirtyTo, to);
    }
    m_visibleFirst = true;
    scheduleSlice();
}

void MarkdownHighlighter::scheduleSlice()
{
    if (!m_sliceTimer.isActive())
        m_sliceTimer.start();
}

bool MarkdownHighlighter::colourDirectly(QTextBlock block, std::pair<int, int> &changed)
{
    const QTextBlock previousBlock = block.previous();
    const LineState previous =
        LineState::fromInt(previousBlock.isValid() ? previousBlock.userState() : -1);
    const LineResult result = highlightLine(block.text(), previous, m_fences.fenceFollows(block));
    QList<QTextLayout::FormatRange> ranges;
    ranges.reserve(result.runs.size());
    for (const StyleRun &run : result.runs)
        ranges.append({int(run.start), int(run.length), format(run.style)});
    block.layout()->setFormats(ranges);
    const int state = result.next.toInt();
    const bool stateChanged = block.userState() != state;
    block.setUserState(state);

    const int end = block.position() + block.length();
    if (changed.first < 0) {
        changed = {block.position(), end};
    } else {
        changed.first = std::min(changed.first, block.position());
        changed.second = std::max(changed.second, end);
    }
    return stateChanged;
}

void MarkdownHighlighter::colourSlice(qint64 budgetMs)
{
    QTextDocument *doc = document();
    if (!doc)
        return;
    QElapsedTimer slice;
    slice.start();
    // Lines coloured here are laid out again once, together, at the end: a
    // layout pass per line would cost the whole document each time.
    std::pair<int, int> changed{-1, -1};

    if (m_chainFrom >= 0) {
        // Carry the state on from where a cascade was cut, until a line
        // ends in the state it had anyway.
        QTextBlock block = doc->findBlock(m_chainFrom);
        m_chainFrom = -1;
        while (block.isValid()) {
            const bool stateChanged = colourDirectly(block, changed);
            block = block.next();
            if (!stateChanged)
                break; // the next line sees the state it saw before
            if (block.isValid() && slice.elapsed() >= budgetMs) {
                m_chainFrom = block.position();
                break;
            }
        }
    } else if (m_dirtyFrom >= 0) {
        if (m_visibleFirst && m_visibleRange) {
            m_visibleFirst = false;
            const auto [first, last] = m_visibleRange();
            const int from = std::max(first, m_dirtyFrom);
            const int to = std::min(last + 1, m_dirtyTo);
            QTextBlock block = doc->findBlock(from);
            // Shown lines from the first waiting one on are coloured in
            // order, each after the line before it: they are done, and are
            // not coloured (nor laid out) again below or in the next slice.
            const bool fromFirstWaiting = block == doc->findBlock(m_dirtyFrom);
            bool coloured = false;
            for (; block.isValid() && block.position() < to; block = block.next()) {
                colourDirectly(block, changed);
                coloured = true;
            }
            if (fromFirstWaiting && coloured)
                m_dirtyFrom = block.isValid() ? block.position() : m_dirtyTo;
        }
        QTextBlock block = doc->findBlock(m_dirtyFrom);
        while (block.isValid() && block.position() < m_dirtyTo && slice.elapsed() < budgetMs) {
            if (colourDirectly(block, changed) && m_chainFrom < 0 && block.next().isValid())
                m_chainFrom = block.next().position();
            block = block.next();
        }
        if (!block.isValid() || block.position() >= m_dirtyTo)
            m_dirtyFrom = m_dirtyTo = -1;
        else
            m_dirtyFrom = block.position();
    }

    if (changed.first >= 0) {
        m_inSlice = true;
        doc->markContentsDirty(changed.first, changed.second - changed.first);
        m_inSlice = false;
    }
    if (hasPendingWork())
        scheduleSlice();
}

const QTextCharFormat &MarkdownHighlighter::format(const CharStyle &style)
{
    std::optional<QTextCharFormat> &cached = m_formats[size_t(styleKey(style))];
    if (cached)
        return *cached;
    QTextCharFormat f;
    // Only what the font sets (family, size, weight, slant), not all of a
    // font's properties: Qt merges each coloured stretch of a line with the
    // line's own format, property by property, whenever it lays the line out
    // or places the caret in it, which a keystroke does several times.
    switch (style.font) {
    case Font::base:
        f.setFont(m_style.baseFont, QTextCharFormat::FontPropertiesSpecifiedOnly);
        break;
    case Font::heading:
        f.setFont(m_style.headingFont, QTextCharFormat::FontPropertiesSpecifiedOnly);
        break;
    case Font::bold:
        f.setFont(m_style.boldFont, QTextCharFormat::FontPropertiesSpecifiedOnly);
        break;
    case Font::italic:
        f.setFont(m_style.italicFont, QTextCharFormat::FontPropertiesSpecifiedOnly);
        break;
    case Font::code:
        f.setFont(m_style.codeFont, QTextCharFormat::FontPropertiesSpecifiedOnly);
        break;
    }
    switch (style.color) {
    case Color::text:
        f.setForeground(m_style.text);
        break;
    case Color::heading:
        f.setForeground(m_style.heading);
        break;
    case Color::link:
        f.setForeground(m_style.link);
        break;
    case Color::codeForeground:
        f.setForeground(m_style.codeForeground);
        break;
    case Color::blockquote:
        f.setForeground(m_style.blockquoteText);
        break;
    case Color::accent:
        f.setForeground(m_style.accent);
        break;
    }
    if (style.codeBackground)
        f.setBackground(m_style.codeBackground);
    if (style.underline)
        f.setUnderlineStyle(QTextCharFormat::SingleUnderline);
    cached = f;
    return *cached;
}
