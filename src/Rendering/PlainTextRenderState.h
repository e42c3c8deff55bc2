#pragma once

#include <QString>

// The state of one plain-text rendering of a document.
struct PlainTextRenderState
{
    // The text produced so far; only appended to.
    QString output;
    // How many lists enclose the current point; 0 outside any list.
    int listDepth = 0;
    // The number of the next item of the ordered list being written.
    qint64 itemNumber = 0;
};
