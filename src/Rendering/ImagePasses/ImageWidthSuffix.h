#pragma once

#include "Rendering/ImagePasses/ImageTag.h"

#include <QChar>
#include <QStringView>

#include <vector>

// A "{width=...}" suffix directly after an image tag (only whitespace
// between), made into an inline width style on the tag: the tag's text is
// kept up to `start`, the style with the width [widthStart, widthEnd)
// follows, and the text goes on at `end`, past the suffix. The width must be
// a number with an optional CSS length unit or "%", so that it cannot add
// to the style it goes into; any other suffix stays in the text.
struct ImageWidthSuffix
{
    qsizetype start;
    qsizetype end;
    qsizetype widthStart;
    qsizetype widthEnd;
    bool selfClosing;

    // Reads the suffix after `tag`, adding it to `suffixes` when it is
    // accepted. Where the search for the next suffix goes on: past an
    // accepted or refused suffix, else past the tag; -1 once no suffix can
    // follow (no "}" is left).
    static qsizetype read(QStringView text, const ImageTag &tag,
                          std::vector<ImageWidthSuffix> &suffixes);

    // How much longer the page is with it applied.
    qsizetype growth() const;
    // Writes what stands for [start, end) of `text` at `out`; returns the
    // end of what it wrote.
    QChar *write(QStringView text, QChar *out) const;
};
