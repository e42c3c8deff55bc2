#include "Editor/Text/EditingKeys.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace EditingKeys {

namespace {

const QString fourSpaces = QStringLiteral("    ");

TextEditPlan replaceSelection(TextRange selection, const QString &replacement)
{
    return {selection, replacement, {selection.start + replacement.size(), 0}};
}

TextEditPlan plainNewline(TextRange selection)
{
    return replaceSelection(selection, QStringLiteral("\n"));
}

// The line holding the selection, without its line feed.
QString selectedLine(const QString &text, TextRange selection, TextRange *lineOut)
{
    const TextRange line = TextLines::lineRange(text, selection);
    if (lineOut)
        *lineOut = line;
    QString lineText = text.mid(line.start, line.length);
    if (lineText.endsWith(QLatin1Char('\n')))
        lineText.chop(1);
    return lineText;
}

// The number after a list item's digits, when the digits are plain 0-9 and
// both the number and its successor fit.
std::optional<qint64> nextNumber(const QString &digits)
{
    qint64 value = 0;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        const int digit = c.unicode() - '0';
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    if (value == std::numeric_limits<qint64>::max())
        return std::nullopt;
    return value + 1;
}

struct ListItem
{
    // The marker that ends the list when it stands alone on its line.
    bool isEmpty = false;
    // What the next line starts with (after the indentation).
    QString continuation;
    // Length of the marker as written on this line.
    qsizetype markerLength = 0;
};

std::optional<ListItem> listItem(const QString &item)
{
    static const QString uncheckedTask = QStringLiteral("- [ ] ");
    static const QString checkedTask = QStringLiteral("- [x] ");
    if (item.startsWith(uncheckedTask) || item.startsWith(checkedTask))
        return ListItem{item.size() == uncheckedTask.size(), uncheckedTask, uncheckedTask.size()};

    for (const QString &marker : {QStringLiteral("- "), QStringLiteral("* ")}) {
        if (item.startsWith(marker))
            return ListItem{item == marker, marker, marker.size()};
    }

    static const QRegularExpression numbered(QStringLiteral("^(\\d+)\\.\\s"),
                                             QRegularExpression::UseUnicodePropertiesOption);
    if (const QRegularExpressionMatch match = numbered.match(item); match.hasMatch()) {
        // Digits other than 0-9, or a number too large to count on from,
        // make an ordinary line.
        const std::optional<qint64> next = nextNumber(match.captured(1));
        if (!next)
            return std::nullopt;
        const qsizetype markerLength = match.capturedLength(0);
        const QString rest = item.mid(markerLength);
        const bool empty = leadingWhitespace(rest).size() == rest.size();
        return ListItem{empty, QString::number(*next) + QStringLiteral(". "), markerLength};
    }

    static const QString quote = QStringLiteral("> ");
    if (item.startsWith(quote))
        return ListItem{item == quote, quote, quote.size()};
    return std::nullopt;
}

bool isClosingBracket(QChar c)
{
    return c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}');
}

TextEditPlan stepOver(qsizetype p)
{
    return {{p, 0}, QString(), {p + 1, 0}};
}

// Whether the character before p is a letter, a digit or a mark on one
// (whole code points, so letters outside the basic plane count too).
bool followsWordCharacter(const QString &text, qsizetype p)
{
    if (p < 1 || p > text.size())
        return false;
    char32_t code = text.at(p - 1).unicode();
    if (text.at(p - 1).isLowSurrogate() && p >= 2 && text.at(p - 2).isHighSurrogate())
        code = QChar::surrogateToUcs4(text.at(p - 2), text.at(p - 1));
    return QChar::isLetterOrNumber(code) || QChar::isMark(code);
}

} // namespace

std::optional<QChar> closingBracket(QChar opening)
{
    switch (opening.unicode()) {
    case '(':
        return QLatin1Char(')');
    case '[':
        return QLatin1Char(']');
    case '{':
        return QLatin1Char('}');
    default:
        return std::nullopt;
    }
}

std::optional<QChar> matchingQuote(QChar quote)
{
    switch (quote.unicode()) {
    case '"':
    case '\'':
    case '`':
        return quote;
    default:
        return std::nullopt;
    }
}

std::optional<TextEditPlan> typeText(const QString &text, TextRange selection, const QString &typed)
{
    if (typed.size() != 1)
        return std::nullopt;
    const QChar c = typed.at(0);
    if (isClosingBracket(c)) {
        // A closing bracket typed in front of the same bracket goes past it,
        // so typing both halves of a pair by hand gives one pair, not "[]]".
        selection = TextLines::clamped(selection, text.size());
        if (selection.length == 0 && selection.start < text.size() && text.at(selection.start) == c)
            return stepOver(selection.start);
        return std::nullopt;
    }
    const std::optional<QChar> bracketClose = closingBracket(c);
    const std::optional<QChar> quoteClose = matchingQuote(c);
    if (!bracketClose && !quoteClose)
        return std::nullopt;
    const QChar close = bracketClose ? *bracketClose : *quoteClose;

    selection = TextLines::clamped(selection, text.size());
    if (selection.length > 0) {
        const QString selected = text.mid(selection.start, selection.length);
        return TextEditPlan{
            selection, c + selected + close, {selection.start + 1, selection.length}};
    }
    const qsizetype p = selection.start;
    if (quoteClose && p < text.size() && text.at(p) == close)
        return stepOver(p);
    // An apostrophe in a word ("don't"), or inches after a number, is one
    // character: its pair would be a stray the writer has to delete.
    if (quoteClose && followsWordCharacter(text, p))
        return std::nullopt;
    return TextEditPlan{{p, 0}, QString(c) + close, {p + 1, 0}};
}

TextEditPlan indent(const QString &text, TextRange selection)
{
    selection = TextLines::clamped(selection, text.size());
    const TextRange line = TextLines::lineRange(text, selection);
    return {{line.start, 0}, fourSpaces, {selection.start + fourSpaces.size(), 0}};
}

std::optional<TextEditPlan> outdent(const QString &text, TextRange selection)
{
    selection = TextLines::clamped(selection, text.size());
    const TextRange line = TextLines::lineRange(text, selection);
    qsizetype spaces = 0;
    while (spaces < 4 && line.start + spaces < text.size() &&
           text.at(line.start + spaces) == QLatin1Char(' '))
        ++spaces;
    if (spaces == 0)
        return std::nullopt;
    return TextEditPlan{
        {line.start, spaces}, QString(), {std::max(line.start, selection.start - spaces), 0}};
}

std::optional<TextEditPlan> backspace(const QString &text, TextRange selection)
{
    if (selection.length != 0)
        return std::nullopt;
    const qsizetype p = selection.start;
    if (p < 1 || p >= text.size())
        return std::nullopt;
    const QChar before = text.at(p - 1);
    const QChar after = text.at(p);
    std::optional<QChar> partner = closingBracket(before);
    if (!partner)
        partner = matchingQuote(before);
    if (!partner || *partner != after)
        return std::nullopt;
    return TextEditPlan{{p - 1, 2}, QString(), {p - 1, 0}};
}

TextEditPlan newline(const QString &text, TextRange selection)
{
    selection = TextLines::clamped(selection, text.size());
    TextRange line;
    const QString lineText = selectedLine(text, selection, &line);
    const QString indentation = leadingWhitespace(lineText);
    const QString item = lineText.mid(indentation.size());

    const std::optional<ListItem> list = listItem(item);
    if (!list)
        return plainNewline(selection);

    if (list->isEmpty) {
        // The marker line becomes an empty line and the caret goes to the
        // start of the line after it.
        return {line, QStringLiteral("\n"), {line.start + 1, 0}};
    }

    // A caret in the indentation or inside the marker splits the line
    // without adding a second marker.
    if (selection.start < line.start + indentation.size() + list->markerLength)
        return plainNewline(selection);

    return replaceSelection(selection, QLatin1Char('\n') + indentation + list->continuation);
}

QString leadingWhitespace(const QString &line)
{
    qsizetype n = 0;
    while (n < line.size() && (line.at(n) == QLatin1Char(' ') || line.at(n) == QLatin1Char('\t')))
        ++n;
    return line.left(n);
}

} // namespace EditingKeys
