#pragma once

#include <QString>

// The state carried through one HTML rendering of a document.
struct HTMLRenderState
{
    // The output; only ever appended to.
    QString html;
    // True while the content of a link is rendered: no web address inside
    // link text is linked again.
    bool isInsideLink = false;
};
