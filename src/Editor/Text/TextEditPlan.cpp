#include "Editor/Text/TextEditPlan.h"

#include <algorithm>

QString TextEditPlan::appliedTo(const QString &text) const
{
    QString result = text;
    result.replace(replaced.start, replaced.length, replacement);
    return result;
}

namespace TextLines {

TextRange lineRange(const QString &text, TextRange range)
{
    const qsizetype length = text.size();
    const qsizetype from = std::clamp<qsizetype>(range.start, 0, length);
    const qsizetype to = std::clamp<qsizetype>(range.end(), from, length);

    qsizetype start = from;
    while (start > 0 && text.at(start - 1) != QLatin1Char('\n'))
        --start;

    // The last character the range covers decides the last line; an empty
    // range stands on the line of its position.
    qsizetype end = to > from ? to - 1 : from;
    while (end < length && text.at(end) != QLatin1Char('\n'))
        ++end;
    if (end < length)
        ++end; // the line feed belongs to the line
    return {start, end - start};
}

TextRange clamped(TextRange range, qsizetype textLength)
{
    const qsizetype start = std::clamp<qsizetype>(range.start, 0, textLength);
    const qsizetype end = std::clamp<qsizetype>(range.end(), start, textLength);
    return {start, end - start};
}

} // namespace TextLines
