#include "Assistant/Formatting/InlineMarkdown.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QUrl>

#include <algorithm>
#include <array>
#include <vector>

namespace {

bool isPunctuation(QChar c)
{
    return c.isPunct() || c.isSymbol();
}

bool isAsciiPunctuation(QChar c)
{
    return c.unicode() < 128 && isPunctuation(c);
}

void appendEscaped(QString &out, QStringView text)
{
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\'':
            out += QLatin1String("&#39;");
            break;
        default:
            out += c;
        }
    }
}

QString escaped(QStringView text)
{
    QString out;
    out.reserve(text.size());
    appendEscaped(out, text);
    return out;
}

// A link target the reply may point to outside the program.
bool isOpenableLink(const QString &target)
{
    // A cheap look at the start first: an address that does not begin with
    // one of the three schemes is never one, and parsing every candidate
    // would cost as much as the text after it.
    const bool named = target.startsWith(QLatin1String("http:"), Qt::CaseInsensitive) ||
        target.startsWith(QLatin1String("https:"), Qt::CaseInsensitive) ||
        target.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive);
    if (!named)
        return false;
    const QUrl url(target, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
        scheme == QLatin1String("mailto");
}

bool isSpecial(QChar c)
{
    switch (c.unicode()) {
    case '\\':
    case '`':
    case '[':
    case '<':
    case '*':
    case '_':
    case '~':
        return true;
    default:
        return false;
    }
}

// A piece of the line: finished HTML, or a run of one delimiter character
// that may open or close emphasis.
struct Piece
{
    QString html;
    QChar delimiter;
    qsizetype count = 0;
    bool canOpen = false;
    bool canClose = false;
    // Tags earned by matching ('b', 'i' or 's'), in the order they were
    // earned. The closing tags come before the run's leftover characters, the
    // opening ones after them, the last earned first.
    QByteArray openKinds;
    QByteArray closeKinds;
};

// Positions paired by one pass over the line: each opening bracket with the
// closing one a scan from it would stop at. Looked up by binary search.
class Pairs
{
public:
    void add(qsizetype open, qsizetype close) { m_pairs.push_back({open, close}); }
    void sort() { std::sort(m_pairs.begin(), m_pairs.end()); }
    qsizetype closeOf(qsizetype open) const
    {
        const auto it = std::lower_bound(m_pairs.begin(), m_pairs.end(),
                                         std::pair<qsizetype, qsizetype>{open, -1});
        return it != m_pairs.end() && it->first == open ? it->second : -1;
    }

private:
    std::vector<std::pair<qsizetype, qsizetype>> m_pairs;
};

// The first position at or after a point holding one character. Asked at
// points that never move back, so each stretch of the line is searched once.
class NextOf
{
public:
    NextOf(QStringView text, QChar c)
        : m_text(text)
        , m_char(c)
    {
    }

    qsizetype from(qsizetype position, qint64 &work)
    {
        if (m_searchedFrom >= 0 && m_searchedFrom <= position &&
            (m_found < 0 || m_found >= position))
            return m_found;
        m_searchedFrom = position;
        m_found = -1;
        for (qsizetype i = position; i < m_text.size(); ++i) {
            ++work;
            if (m_text.at(i) == m_char) {
                m_found = i;
                break;
            }
        }
        return m_found;
    }

private:
    QStringView m_text;
    QChar m_char;
    qsizetype m_searchedFrom = -1;
    qsizetype m_found = -1;
};

// Formats one line. Emphasis is matched as each delimiter run is read, with
// a stack of the runs that may still open and, per kind of closing run, the
// lowest place worth searching again, so no run is looked at over and over.
// A link's label is a group of its own: its runs pair only among themselves.
class Formatter
{
public:
    Formatter(QStringView text, qint64 &work)
        : m_text(text)
        , m_work(work)
        , m_nextGreater(text, QLatin1Char('>'))
        , m_nextLess(text, QLatin1Char('<'))
        , m_nextSpace(text, QLatin1Char(' '))
    {
        pairBracketsAndParentheses();
        findBacktickRuns();
    }

    QString run()
    {
        m_groups.push_back(Group{0, m_text.size(), m_text.size(), false, {}, {}});
        qsizetype i = 0;
        while (!m_groups.empty()) {
            const Group &group = m_groups.back();
            if (i >= group.end) {
                if (group.linked)
                    addHtml(QStringLiteral("</a>"));
                i = group.resume;
                m_groups.pop_back();
                continue;
            }
            ++m_work;
            const QChar c = m_text.at(i);
            if (c == QLatin1Char('\\') && isAsciiPunctuation(at(i + 1))) {
                addText(m_text.sliced(i + 1, 1));
                i += 2;
            } else if (c == QLatin1Char('`')) {
                i = codeSpan(i);
            } else if (c == QLatin1Char('[')) {
                i = link(i);
            } else if (c == QLatin1Char('<')) {
                i = autolink(i);
            } else if (c == QLatin1Char('*') || c == QLatin1Char('_') || c == QLatin1Char('~')) {
                i = delimiterRun(i);
            } else {
                qsizetype end = i + 1;
                while (end < group.end && !isSpecial(m_text.at(end)))
                    ++end;
                m_work += end - i;
                addText(m_text.sliced(i, end - i));
                i = end;
            }
        }
        return output();
    }

private:
    // Kinds of closing run whose search can be remembered: per character,
    // whether the run may also open and its length modulo 3; and the tilde
    // runs of one and of two.
    static constexpr int classCount = 14;

    struct Group
    {
        qsizetype begin;
        qsizetype end;
        // Where the text goes on after the group.
        qsizetype resume;
        bool linked;
        // Pieces that may still open, in order.
        std::vector<qsizetype> openers;
        // Per class, the lowest piece that may yet open for such a closer.
        std::array<qsizetype, classCount> bottom;
    };

    QChar at(qsizetype i) const
    {
        const Group &group = m_groups.back();
        return i >= group.begin && i < group.end ? m_text.at(i) : QChar();
    }

    void pairBracketsAndParentheses()
    {
        std::vector<qsizetype> open;
        // Brackets skip the character after a backslash.
        for (qsizetype i = 0; i < m_text.size(); ++i) {
            ++m_work;
            const QChar c = m_text.at(i);
            if (c == QLatin1Char('\\')) {
                ++i;
            } else if (c == QLatin1Char('[')) {
                open.push_back(i);
            } else if (c == QLatin1Char(']') && !open.empty()) {
                m_brackets.add(open.back(), i);
                open.pop_back();
            }
        }
        open.clear();
        // Parentheses do not.
        for (qsizetype i = 0; i < m_text.size(); ++i) {
            ++m_work;
            const QChar c = m_text.at(i);
            if (c == QLatin1Char('(')) {
                open.push_back(i);
            } else if (c == QLatin1Char(')') && !open.empty()) {
                m_parentheses.add(open.back(), i);
                open.pop_back();
            }
        }
        m_brackets.sort();
        m_parentheses.sort();
    }

    void findBacktickRuns()
    {
        qsizetype i = 0;
        while (i < m_text.size()) {
            if (m_text.at(i) != QLatin1Char('`')) {
                ++i;
                continue;
            }
            qsizetype end = i;
            while (end < m_text.size() && m_text.at(end) == QLatin1Char('`'))
                ++end;
            m_backtickRuns[end - i].push_back(i);
            i = end;
        }
    }

    void addText(QStringView text)
    {
        if (m_pieces.isEmpty() || !m_pieces.last().delimiter.isNull())
            m_pieces.append(Piece{});
        appendEscaped(m_pieces.last().html, text);
    }

    void addHtml(const QString &html)
    {
        if (m_pieces.isEmpty() || !m_pieces.last().delimiter.isNull())
            m_pieces.append(Piece{});
        m_pieces.last().html += html;
    }

    qsizetype codeSpan(qsizetype start)
    {
        qsizetype ticks = 0;
        while (at(start + ticks) == QLatin1Char('`'))
            ++ticks;
        m_work += ticks;
        // The closing fence is the next run of exactly as many backticks.
        qsizetype close = -1;
        const auto runs = m_backtickRuns.constFind(ticks);
        if (runs != m_backtickRuns.constEnd()) {
            const auto it = std::lower_bound(runs->begin(), runs->end(), start + ticks);
            if (it != runs->end() && *it < m_groups.back().end)
                close = *it;
        }
        if (close < 0) {
            addText(m_text.sliced(start, ticks));
            return start + ticks;
        }
        QStringView code = m_text.sliced(start + ticks, close - start - ticks);
        m_work += code.size();
        if (code.size() >= 2 && code.startsWith(QLatin1Char(' ')) &&
            code.endsWith(QLatin1Char(' ')) && !code.trimmed().isEmpty())
            code = code.sliced(1, code.size() - 2);
        addHtml(QLatin1String("<code>") + escaped(code) + QLatin1String("</code>"));
        return close + ticks;
    }

    qsizetype link(qsizetype start)
    {
        const qsizetype end = m_groups.back().end;
        // The label runs to the matching bracket, skipping escaped ones.
        const qsizetype close = m_brackets.closeOf(start);
        if (close < 0 || close >= end || at(close + 1) != QLatin1Char('(')) {
            addText(u"[");
            return start + 1;
        }
        const qsizetype targetEnd = m_parentheses.closeOf(close + 1);
        if (targetEnd < 0 || targetEnd >= end) {
            addText(u"[");
            return start + 1;
        }
        m_work += targetEnd - close;
        QString target = m_text.sliced(close + 2, targetEnd - close - 2).trimmed().toString();
        // An optional title after the address is not shown.
        const qsizetype space = target.indexOf(QLatin1Char(' '));
        if (space >= 0)
            target = target.left(space);
        if (target.startsWith(QLatin1Char('<')) && target.endsWith(QLatin1Char('>')))
            target = target.mid(1, target.size() - 2);
        const bool linked = isOpenableLink(target);
        if (linked)
            addHtml(QLatin1String("<a href=\"") + escaped(target) + QLatin1String("\">"));
        m_groups.push_back(Group{start + 1, close, targetEnd + 1, linked, {}, {}});
        return start + 1;
    }

    qsizetype autolink(qsizetype start)
    {
        const qsizetype end = m_groups.back().end;
        const qsizetype close = m_nextGreater.from(start + 1, m_work);
        if (close > start + 1 && close < end) {
            // Neither a space nor a second '<' may sit inside an address.
            const qsizetype space = m_nextSpace.from(start + 1, m_work);
            const qsizetype less = m_nextLess.from(start + 1, m_work);
            if ((space < 0 || space > close) && (less < 0 || less > close)) {
                const QString target = m_text.sliced(start + 1, close - start - 1).toString();
                m_work += target.size();
                if (!target.contains(QLatin1Char('\n')) && isOpenableLink(target)) {
                    const QString shown = escaped(target);
                    addHtml(QLatin1String("<a href=\"") + shown + QLatin1String("\">") + shown +
                            QLatin1String("</a>"));
                    return close + 1;
                }
            }
        }
        addText(u"<");
        return start + 1;
    }

    qsizetype delimiterRun(qsizetype start)
    {
        const QChar c = m_text.at(start);
        qsizetype end = start;
        while (at(end) == c)
            ++end;
        m_work += end - start;
        const QChar before = at(start - 1);
        const QChar after = at(end);
        const bool beforeSpace = before.isNull() || before.isSpace();
        const bool afterSpace = after.isNull() || after.isSpace();
        const bool beforePunct = !before.isNull() && isPunctuation(before);
        const bool afterPunct = !after.isNull() && isPunctuation(after);
        const bool leftFlanking = !afterSpace && (!afterPunct || beforeSpace || beforePunct);
        const bool rightFlanking = !beforeSpace && (!beforePunct || afterSpace || afterPunct);
        Piece piece;
        piece.delimiter = c;
        piece.count = end - start;
        if (c == QLatin1Char('_')) {
            piece.canOpen = leftFlanking && (!rightFlanking || beforePunct);
            piece.canClose = rightFlanking && (!leftFlanking || afterPunct);
        } else {
            piece.canOpen = leftFlanking;
            piece.canClose = rightFlanking;
        }
        m_pieces.append(piece);
        matchCloser(m_pieces.size() - 1);
        return end;
    }

    // The class of a closing run as it stands, or -1 when nothing can open
    // for it.
    static int closerClass(const Piece &close)
    {
        if (close.delimiter == QLatin1Char('~'))
            return close.count <= 2 ? 12 + int(close.count) - 1 : -1;
        const int base = close.delimiter == QLatin1Char('*') ? 0 : 6;
        return base + (close.canOpen ? 3 : 0) + int(close.count % 3);
    }

    static bool canPair(const Piece &open, const Piece &close)
    {
        if (open.delimiter != close.delimiter)
            return false;
        if (close.delimiter == QLatin1Char('~'))
            // Strikethrough takes runs of one or two tildes of equal length.
            return open.count == close.count && close.count <= 2;
        // A run that can both open and close pairs only when the lengths
        // allow it (the rule of three).
        return !((open.canClose || close.canOpen) && (open.count + close.count) % 3 == 0 &&
                 (open.count % 3 != 0 || close.count % 3 != 0));
    }

    void matchCloser(qsizetype closer)
    {
        Group &group = m_groups.back();
        while (m_pieces.at(closer).count > 0 && m_pieces.at(closer).canClose) {
            const int kind = closerClass(m_pieces.at(closer));
            qsizetype slot = -1;
            if (kind >= 0) {
                for (qsizetype s = qsizetype(group.openers.size()) - 1; s >= 0; --s) {
                    ++m_work;
                    const qsizetype candidate = group.openers[size_t(s)];
                    if (candidate < group.bottom[size_t(kind)])
                        break;
                    if (canPair(m_pieces.at(candidate), m_pieces.at(closer))) {
                        slot = s;
                        break;
                    }
                }
            }
            if (slot < 0) {
                if (kind >= 0)
                    group.bottom[size_t(kind)] = closer;
                break;
            }
            const qsizetype opener = group.openers[size_t(slot)];
            Piece &open = m_pieces[opener];
            Piece &close = m_pieces[closer];
            char tag = 'i';
            qsizetype used = 1;
            if (close.delimiter == QLatin1Char('~')) {
                used = close.count;
                tag = 's';
            } else if (open.count >= 2 && close.count >= 2) {
                used = 2;
                tag = 'b';
            }
            open.count -= used;
            close.count -= used;
            open.openKinds.append(tag);
            close.closeKinds.append(tag);
            // Runs between the pair can no longer open; the opener itself
            // stays while it has characters left.
            group.openers.resize(size_t(open.count > 0 ? slot + 1 : slot));
            // The opener's new length may suit a closer that found nothing
            // before; nothing below it has changed.
            for (qsizetype &bottom : group.bottom)
                bottom = std::min(bottom, opener);
        }
        const Piece &piece = m_pieces.at(closer);
        if (piece.count > 0 && piece.canOpen)
            group.openers.push_back(closer);
    }

    QString output()
    {
        QString out;
        for (const Piece &piece : std::as_const(m_pieces)) {
            ++m_work;
            if (piece.delimiter.isNull()) {
                out += piece.html;
                continue;
            }
            for (char kind : piece.closeKinds) {
                out += QLatin1String("</");
                out += QLatin1Char(kind);
                out += QLatin1Char('>');
            }
            out += QString(piece.count, piece.delimiter);
            for (qsizetype k = piece.openKinds.size() - 1; k >= 0; --k) {
                out += QLatin1Char('<');
                out += QLatin1Char(piece.openKinds.at(k));
                out += QLatin1Char('>');
            }
            m_work += piece.count + piece.openKinds.size() + piece.closeKinds.size();
        }
        return out;
    }

    QStringView m_text;
    qint64 &m_work;
    Pairs m_brackets;
    Pairs m_parentheses;
    QHash<qsizetype, std::vector<qsizetype>> m_backtickRuns;
    NextOf m_nextGreater;
    NextOf m_nextLess;
    NextOf m_nextSpace;
    QList<Piece> m_pieces;
    std::vector<Group> m_groups;
};

// Keeps the line breaks and the runs of spaces of the reply in rich text,
// which would otherwise fold them. One line's HTML: spaces at its ends and
// after another space become no-break spaces.
QString keepWhitespace(const QString &html, qint64 &work)
{
    QString out;
    out.reserve(html.size());
    bool inTag = false;
    work += html.size();
    for (qsizetype i = 0; i < html.size(); ++i) {
        const QChar c = html.at(i);
        if (c == QLatin1Char('<'))
            inTag = true;
        else if (c == QLatin1Char('>'))
            inTag = false;
        if (inTag) {
            out += c;
        } else if (c == QLatin1Char('\t')) {
            out += QLatin1String("&nbsp;&nbsp;&nbsp;&nbsp;");
        } else if (c == QLatin1Char(' ') &&
                   (i == 0 || html.at(i - 1) == QLatin1Char(' ') || i + 1 == html.size())) {
            out += QLatin1String("&nbsp;");
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

namespace InlineMarkdown {

QString lineToHtml(QStringView line, qint64 &work)
{
    return keepWhitespace(Formatter(line, work).run(), work);
}

QString toHtml(const QString &markdown, qint64 &work)
{
    // Emphasis never spans a line break; each line is formatted on its own.
    QString html;
    qsizetype start = 0;
    for (;;) {
        const qsizetype feed = markdown.indexOf(QLatin1Char('\n'), start);
        QStringView line =
            QStringView(markdown).sliced(start, (feed < 0 ? markdown.size() : feed) - start);
        if (feed >= 0 && line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        html += lineToHtml(line, work);
        if (feed < 0)
            break;
        html += QLatin1String("<br>");
        start = feed + 1;
    }
    return html;
}

QString toHtml(const QString &markdown)
{
    qint64 work = 0;
    return toHtml(markdown, work);
}

} // namespace InlineMarkdown
