#pragma once

#include "Editor/Text/FormattingAction.h"

#include <QString>

// The Markdown a formatting command writes, one row per kind: the shape of
// the edit and its markers. With a text view the command edits the
// selection; without one, a sample of the markup is appended to the text.
struct FormattingMarkup
{
    enum class Shape {
        // A heading marker of the action's level on the selection's line.
        heading,
        // `open` and `close` around the selection, or around `sample`.
        wrap,
        // `open` at the start of the selection's line.
        linePrefix,
        // `sample` on a line of its own.
        block,
        // A link around the selection; `sample` when appended.
        link,
        // An image chosen from a file.
        image,
    };

    Shape shape = Shape::wrap;
    QString open;
    QString close;
    QString sample;

    static FormattingMarkup of(FormattingAction::Kind kind);

    // What an appended wrap, line prefix, heading or link adds after the
    // text; the prefixes and the heading start a new line.
    QString appendedText(int headingLevel) const;
};
