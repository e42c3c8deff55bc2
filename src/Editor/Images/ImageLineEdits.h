#pragma once

#include "Editor/Text/TextEditPlan.h"

#include <QString>

#include <optional>

// The width suffix that follows an image reference in a note
// ("![alt](address){width=50%}"): read, set, removed, or the image's whole
// line deleted. Every edit carries the line as it was when the user chose
// it and does nothing when the text there has changed since (a reload may
// have moved the line).
namespace ImageLineEdits {

// The line the user pointed at, as it was then.
struct ImageLine
{
    TextRange lineRange;
    QString lineText;

    friend bool operator==(const ImageLine &, const ImageLine &) = default;
};

// The line holding the character at `index` when it shows an image; nothing
// at or past the end of the text or on a line without an image.
std::optional<ImageLine> imageLineAt(const QString &text, qsizetype index);

// The value of the first width suffix on the line, if it has one.
std::optional<QString> currentWidth(const QString &lineText);

// Every width suffix on the line becomes "{width=<width>}"; a line without
// one gets it right after its first image.
std::optional<TextEditPlan> setWidth(const QString &text, const ImageLine &line,
                                     const QString &width);
// Every width suffix on the line is removed.
std::optional<TextEditPlan> removeWidth(const QString &text, const ImageLine &line);
// The whole line goes, with its line break and whatever stands beside the
// image.
std::optional<TextEditPlan> deleteLine(const QString &text, const ImageLine &line);

} // namespace ImageLineEdits
