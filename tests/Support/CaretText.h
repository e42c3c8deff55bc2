#pragma once

#include "Editor/Text/TextEditPlan.h"

#include <QString>

// Texts with their selection written inline, for editor tables: "|" marks
// the caret and «…» a selection. "ab|c" is "abc" with the caret after "b";
// "a«bc»" is "abc" with "bc" selected.
namespace CaretText {

struct Marked
{
    QString text;
    TextRange selection;
};

inline Marked parse(const QString &marked)
{
    Marked result;
    for (const QChar c : marked) {
        if (c == QLatin1Char('|')) {
            result.selection = {result.text.size(), 0};
        } else if (c == QChar(0x00AB)) {
            result.selection.start = result.text.size();
        } else if (c == QChar(0x00BB)) {
            result.selection.length = result.text.size() - result.selection.start;
        } else {
            result.text += c;
        }
    }
    return result;
}

inline QString mark(const QString &text, TextRange selection)
{
    QString result = text;
    if (selection.length == 0) {
        result.insert(selection.start, QLatin1Char('|'));
    } else {
        result.insert(selection.end(), QChar(0x00BB));
        result.insert(selection.start, QChar(0x00AB));
    }
    return result;
}

} // namespace CaretText
