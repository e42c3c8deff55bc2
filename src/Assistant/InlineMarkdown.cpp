#include "Assistant/InlineMarkdown.h"

#include <QList>
#include <QUrl>

namespace {

bool isPunctuation(QChar c)
{
    // Unicode symbols count as punctuation here too, so a run next to '$' or '+' is treated as
    // punctuation-flanked in delimiterRun.
    return c.isPunct() || c.isSymbol();
}

bool isAsciiPunctuation(QChar c)
{
    // Backslash escapes cover only ASCII punctuation; before a letter or a non-ASCII character,
    // the backslash stays as text.
    return c.unicode() < 128 && isPunctuation(c);
}

// Replaces the five characters that matter in element text and in a double-quoted attribute, so
// one result serves both label text and href values.
QString escaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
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
    return out;
}

// A link target the reply may point to outside the program.
bool isOpenableLink(const QString &target)
{
    // A relative target has no scheme and a malformed one is invalid under StrictMode; either is
    // refused.
    const QUrl url(target, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    // The scheme is lowercased first, so "HTTPS:" is accepted like "https:".
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
        scheme == QLatin1String("mailto");
}

// A piece of the line: finished HTML, or a run of one delimiter character
// that may open or close emphasis.
struct Piece
{
    // Used only when delimiter is null; it holds already escaped text or finished tags.
    QString html;
    // Null for a text piece; otherwise the run's character, '*', '_' or '~'.
    QChar delimiter;
    // Characters of the run not yet used by a match; matching counts it down, and run() writes
    // only what is left.
    int count = 0;
    bool canOpen = false;
    bool canClose = false;
    // Tags earned by matching, placed between the run's leftover characters
    // and the text it wraps.
    QString openTags;
    QString closeTags;

    bool isDelimiter() const { return count > 0 || !openTags.isEmpty() || !closeTags.isEmpty(); }
};

class Formatter
{
public:
    explicit Formatter(const QString &text)
        : m_text(text)
    {
    }

    QString run()
    {
        // Matching needs the whole line tokenized first, because a closer may pair with any
        // earlier run.
        tokenize();
        matchEmphasis();
        QString out;
        for (const Piece &piece : std::as_const(m_pieces)) {
            if (piece.delimiter.isNull()) {
                out += piece.html;
                continue;
            }
            // Close tags go before the leftover characters and open tags after them. For example,
            // "***a*" leaves two stars on the opener and writes "**<i>a</i>".
            out += piece.closeTags;
            out += QString(piece.count, piece.delimiter);
            out += piece.openTags;
        }
        return out;
    }

private:
    // Outside the text this gives a null QChar, which ends the scanning loops and counts as
    // whitespace at the line's edges in delimiterRun.
    QChar at(qsizetype i) const { return i >= 0 && i < m_text.size() ? m_text.at(i) : QChar(); }

    void addText(const QString &text)
    {
        // Consecutive text is merged into one piece, so matching has fewer pieces to walk.
        if (!m_pieces.isEmpty() && m_pieces.last().delimiter.isNull())
            m_pieces.last().html += escaped(text);
        else
            m_pieces.append(Piece{escaped(text), QChar(), 0, false, false, {}, {}});
    }

    void addHtml(const QString &html)
    {
        if (!m_pieces.isEmpty() && m_pieces.last().delimiter.isNull())
            m_pieces.last().html += html;
        else
            m_pieces.append(Piece{html, QChar(), 0, false, false, {}, {}});
    }

    void tokenize()
    {
        qsizetype i = 0;
        while (i < m_text.size()) {
            const QChar c = m_text.at(i);
            // "\*" becomes a plain text '*', which can never open or close emphasis.
            if (c == QLatin1Char('\\') && isAsciiPunctuation(at(i + 1))) {
                addText(QString(at(i + 1)));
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
                addText(QString(c));
                ++i;
            }
        }
    }

    // A run of n backticks is closed only by a later run of exactly n. For example, "``a`b``"
    // gives <code>a`b</code>. With no closer, the backticks are added as text and scanning resumes
    // after them.
    qsizetype codeSpan(qsizetype start)
    {
        qsizetype ticks = 0;
        while (at(start + ticks) == QLatin1Char('`'))
            ++ticks;
        const QString fence(ticks, QLatin1Char('`'));
        qsizetype search = start + ticks;
        for (;;) {
            const qsizetype close = m_text.indexOf(fence, search);
            if (close < 0) {
                addText(fence);
                return start + ticks;
            }
            // A match that starts a longer backtick run does not close the span; the search
            // resumes past that whole run.
            if (at(close + ticks) == QLatin1Char('`')) {
                search = close + ticks;
                while (at(search) == QLatin1Char('`'))
                    ++search;
                continue;
            }
            QString code = m_text.mid(start + ticks, close - start - ticks);
            // One space is dropped from each end only when both ends have one and the content is
            // not all spaces, so "`` `x` ``" shows `x`.
            if (code.size() >= 2 && code.startsWith(QLatin1Char(' ')) &&
                code.endsWith(QLatin1Char(' ')) && !code.trimmed().isEmpty())
                code = code.mid(1, code.size() - 2);
            addHtml(QLatin1String("<code>") + escaped(code) + QLatin1String("</code>"));
            return close + ticks;
        }
    }

    // The label ends at the bracket that brings the depth back to zero, and a '(' must follow it
    // at once. The target ends at the balancing ')' before any line feed. If either is missing,
    // only a literal '[' is added and the rest is tokenized normally.
    qsizetype link(qsizetype start)
    {
        // The label runs to the matching bracket, skipping escaped ones.
        int depth = 0;
        qsizetype close = -1;
        for (qsizetype i = start; i < m_text.size(); ++i) {
            const QChar c = m_text.at(i);
            if (c == QLatin1Char('\\')) {
                // Skips the escaped character, so "\]" does not close the label.
                ++i;
            } else if (c == QLatin1Char('[')) {
                ++depth;
            } else if (c == QLatin1Char(']') && --depth == 0) {
                close = i;
                break;
            }
        }
        if (close < 0 || at(close + 1) != QLatin1Char('(')) {
            addText(QStringLiteral("["));
            return start + 1;
        }
        int parens = 0;
        qsizetype end = -1;
        for (qsizetype i = close + 1; i < m_text.size(); ++i) {
            const QChar c = m_text.at(i);
            if (c == QLatin1Char('\n'))
                break;
            if (c == QLatin1Char('(')) {
                ++parens;
            } else if (c == QLatin1Char(')') && --parens == 0) {
                end = i;
                break;
            }
        }
        if (end < 0) {
            addText(QStringLiteral("["));
            return start + 1;
        }
        QString target = m_text.mid(close + 2, end - close - 2).trimmed();
        // An optional title after the address is not shown.
        const qsizetype space = target.indexOf(QLatin1Char(' '));
        if (space >= 0)
            target = target.left(space);
        if (target.startsWith(QLatin1Char('<')) && target.endsWith(QLatin1Char('>')))
            target = target.mid(1, target.size() - 2);
        // The label is formatted by its own Formatter and added as one HTML piece, so emphasis
        // inside it works but never pairs with runs outside the link.
        const QString label = Formatter(m_text.mid(start + 1, close - start - 1)).run();
        // A refused target keeps the formatted label with no anchor around it.
        if (isOpenableLink(target))
            addHtml(QLatin1String("<a href=\"") + escaped(target) + QLatin1String("\">") + label +
                    QLatin1String("</a>"));
        else
            addHtml(label);
        return end + 1;
    }

    qsizetype autolink(qsizetype start)
    {
        const qsizetype close = m_text.indexOf(QLatin1Char('>'), start + 1);
        if (close > start + 1) {
            const QString target = m_text.mid(start + 1, close - start - 1);
            if (!target.contains(QLatin1Char(' ')) && !target.contains(QLatin1Char('\n')) &&
                isOpenableLink(target)) {
                addHtml(QLatin1String("<a href=\"") + escaped(target) + QLatin1String("\">") +
                        escaped(target) + QLatin1String("</a>"));
                return close + 1;
            }
        }
        addText(QStringLiteral("<"));
        return start + 1;
    }

    qsizetype delimiterRun(qsizetype start)
    {
        const QChar c = m_text.at(start);
        qsizetype end = start;
        while (at(end) == c)
            ++end;
        const QChar before = at(start - 1);
        const QChar after = at(end);
        const bool beforeSpace = before.isNull() || before.isSpace();
        const bool afterSpace = after.isNull() || after.isSpace();
        const bool beforePunct = !before.isNull() && isPunctuation(before);
        const bool afterPunct = !after.isNull() && isPunctuation(after);
        // Edge characters count as whitespace, so "*a" at the start can open but not close.
        const bool leftFlanking = !afterSpace && (!afterPunct || beforeSpace || beforePunct);
        const bool rightFlanking = !beforeSpace && (!beforePunct || afterSpace || afterPunct);
        Piece piece;
        piece.delimiter = c;
        piece.count = int(end - start);
        // Underscores inside a word flank on both sides with no punctuation, so in "snake_case"
        // the '_' can neither open nor close.
        if (c == QLatin1Char('_')) {
            piece.canOpen = leftFlanking && (!rightFlanking || beforePunct);
            piece.canClose = rightFlanking && (!leftFlanking || afterPunct);
        } else {
            piece.canOpen = leftFlanking;
            piece.canClose = rightFlanking;
        }
        m_pieces.append(piece);
        return end;
    }

    void matchEmphasis()
    {
        // Closers are taken left to right, and a closer with characters left tries again. For
        // example, "***a***" matches two stars as <b>, then one as <i>, giving <i><b>a</b></i>.
        for (qsizetype closer = 0; closer < m_pieces.size(); ++closer) {
            while (m_pieces[closer].count > 0 && m_pieces[closer].canClose) {
                const qsizetype opener = findOpener(closer);
                if (opener < 0)
                    break;
                Piece &open = m_pieces[opener];
                Piece &close = m_pieces[closer];
                QString tag;
                int used = 1;
                if (close.delimiter == QLatin1Char('~')) {
                    // A tilde pair uses its whole run; findOpener has already required equal
                    // lengths of one or two.
                    used = close.count;
                    tag = QStringLiteral("s");
                } else if (open.count >= 2 && close.count >= 2) {
                    used = 2;
                    tag = QStringLiteral("b");
                } else {
                    tag = QStringLiteral("i");
                }
                open.count -= used;
                close.count -= used;
                // A later match on the same runs wraps the earlier one, so open tags are prepended
                // and close tags appended.
                open.openTags.prepend(QLatin1Char('<') + tag + QLatin1Char('>'));
                close.closeTags.append(QLatin1String("</") + tag + QLatin1Char('>'));
                // Delimiters between the pair can no longer match.
                for (qsizetype i = opener + 1; i < closer; ++i) {
                    m_pieces[i].canOpen = false;
                    m_pieces[i].canClose = false;
                }
            }
        }
    }

    qsizetype findOpener(qsizetype closer) const
    {
        const Piece &close = m_pieces.at(closer);
        // Looks back for the nearest run of the same character that still has characters and can
        // open.
        for (qsizetype i = closer - 1; i >= 0; --i) {
            const Piece &open = m_pieces.at(i);
            if (open.delimiter != close.delimiter || open.count == 0 || !open.canOpen)
                continue;
            if (close.delimiter == QLatin1Char('~')) {
                // Strikethrough takes runs of one or two tildes of equal length.
                if (open.count == close.count && close.count <= 2)
                    return i;
                continue;
            }
            // A run that can both open and close pairs only when the lengths
            // allow it (the rule of three).
            if ((open.canClose || close.canOpen) && (open.count + close.count) % 3 == 0 &&
                (open.count % 3 != 0 || close.count % 3 != 0))
                continue;
            return i;
        }
        // With no opener, the closer's characters stay as literal text.
        return -1;
    }

    QString m_text;
    QList<Piece> m_pieces;
};

// Keeps the line breaks and the runs of spaces of the reply in rich text,
// which would otherwise fold them.
QString keepWhitespace(const QString &html)
{
    QString out;
    out.reserve(html.size());
    bool inTag = false;
    for (qsizetype i = 0; i < html.size(); ++i) {
        const QChar c = html.at(i);
        // Every '<' or '>' that came from the reply was already escaped, so any bracket seen here
        // belongs to a tag, and its contents are copied unchanged.
        if (c == QLatin1Char('<'))
            inTag = true;
        else if (c == QLatin1Char('>'))
            inTag = false;
        if (inTag) {
            out += c;
        } else if (c == QLatin1Char('\n')) {
            out += QLatin1String("<br>");
        } else if (c == QLatin1Char('\t')) {
            out += QLatin1String("&nbsp;&nbsp;&nbsp;&nbsp;");
        } else if (c == QLatin1Char(' ') &&
                   (i == 0 || html.at(i - 1) == QLatin1Char(' ') ||
                    html.at(i - 1) == QLatin1Char('\n') || i + 1 == html.size() ||
                    html.at(i + 1) == QLatin1Char('\n'))) {
            out += QLatin1String("&nbsp;");
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

namespace InlineMarkdown {

QString toHtml(const QString &markdown)
{
    QString text = markdown;
    // Only CRLF pairs are turned into LF; a lone carriage return stays in the line.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Emphasis never spans a line break; each line is formatted on its own.
    const QStringList lines = text.split(QLatin1Char('\n'));
    QStringList html;
    html.reserve(lines.size());
    for (const QString &line : lines)
        html.append(Formatter(line).run());
    // The joined line feeds are turned into <br> by keepWhitespace.
    return keepWhitespace(html.join(QLatin1Char('\n')));
}

} // namespace InlineMarkdown
