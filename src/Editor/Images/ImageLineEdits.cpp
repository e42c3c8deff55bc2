/*
 * Finds an image line with a regular expression for "![alt](address)" and edits its "{width=...}"
 * suffix by rebuilding the whole line. Each edit first checks with stillThere that the remembered
 * text still sits at the remembered range. It then returns a TextEditPlan that replaces that
 * range, or nothing when the text there differs.
 */
#include "Editor/Images/ImageLineEdits.h"

#include <QRegularExpression>

namespace ImageLineEdits {

namespace {

const QRegularExpression &imagePattern()
{
    // The alt text may be empty, but the address needs at least one character and cannot hold ")",
    // so "![a]()" is not an image line.
    static const QRegularExpression pattern(QStringLiteral("!\\[([^\\]]*)\\]\\(([^\\)]+)\\)"));
    return pattern;
}

const QRegularExpression &widthSuffixPattern()
{
    static const QRegularExpression pattern(QStringLiteral("\\{width=([^}]+)\\}"));
    return pattern;
}

bool stillThere(const QString &text, const ImageLine &line)
{
    // The range is tested against the text's size before mid compares anything, so a range that
    // runs past a shortened text fails here.
    return line.lineRange.start >= 0 && line.lineRange.end() <= text.size() &&
        QStringView(text).mid(line.lineRange.start, line.lineRange.length) == line.lineText;
}

TextEditPlan replaceLine(const ImageLine &line, const QString &replacement)
{
    return {line.lineRange, replacement, {}, true};
}

} // namespace

std::optional<ImageLine> imageLineAt(const QString &text, qsizetype index)
{
    // An index equal to the size is rejected, so a caret at the very end of the text finds no
    // image line.
    if (index < 0 || index >= text.size())
        return std::nullopt;
    const TextRange range = TextLines::lineRange(text, {index, 0});
    const QString lineText = text.mid(range.start, range.length);
    if (!imagePattern().match(lineText).hasMatch())
        return std::nullopt;
    return ImageLine{range, lineText};
}

std::optional<QString> currentWidth(const QString &lineText)
{
    const QRegularExpressionMatch match = widthSuffixPattern().match(lineText);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

std::optional<TextEditPlan> setWidth(const QString &text, const ImageLine &line,
                                     const QString &width)
{
    if (!stillThere(text, line))
        return std::nullopt;
    const QString suffix = QStringLiteral("{width=") + width + QLatin1Char('}');
    QString replacement = line.lineText;
    if (widthSuffixPattern().match(replacement).hasMatch()) {
        // Literal replacement: the width is text, never a back-reference.
        QString rebuilt;
        qsizetype from = 0;
        QRegularExpressionMatchIterator it = widthSuffixPattern().globalMatch(replacement);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            // Text between matches is copied verbatim: "![a](b){width=10%} x {width=20}" with
            // width "50%" becomes "![a](b){width=50%} x {width=50%}".
            rebuilt += QStringView(replacement).mid(from, match.capturedStart() - from);
            rebuilt += suffix;
            from = match.capturedEnd();
        }
        rebuilt += QStringView(replacement).mid(from);
        replacement = rebuilt;
    } else {
        const QRegularExpressionMatch image = imagePattern().match(replacement);
        if (!image.hasMatch())
            return std::nullopt;
        // The suffix goes right after the first image's closing parenthesis: "![a](b) text"
        // becomes "![a](b){width=50%} text".
        replacement.insert(image.capturedEnd(), suffix);
    }
    return replaceLine(line, replacement);
}

std::optional<TextEditPlan> removeWidth(const QString &text, const ImageLine &line)
{
    if (!stillThere(text, line))
        return std::nullopt;
    QString replacement = line.lineText;
    // Every suffix is dropped, and the text around it is kept as it was.
    replacement.remove(widthSuffixPattern());
    return replaceLine(line, replacement);
}

std::optional<TextEditPlan> deleteLine(const QString &text, const ImageLine &line)
{
    if (!stillThere(text, line))
        return std::nullopt;
    // An empty replacement drops the whole remembered range.
    return replaceLine(line, QString());
}

} // namespace ImageLineEdits
