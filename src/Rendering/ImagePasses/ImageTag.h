#pragma once

#include <QStringView>

// An image tag with attributes ("<img" and HTML white space, the only tags
// the image passes change): its "<" and its first ">"; -1 for none. A tag
// reaches only to its first ">", so a source whose quote never closes is no
// source and an unclosed tag cannot swallow the tags after it.
struct ImageTag
{
    qsizetype open = -1;
    qsizetype close = -1;

    static constexpr qsizetype nameLength = 4; // "<img"

    explicit operator bool() const { return open >= 0; }
    // Where its attributes begin, past the name and one white space.
    qsizetype attributesStart() const { return open + nameLength + 1; }

    // The first image tag at or after `from`, as a walk over the text's tags
    // finds it: an "<img" inside another tag's name ("<a<img") starts none.
    // None when there is none or when it never ends (then no later tag ends
    // either). Behind each "<img" found, the name before it is looked at
    // back to the last tag at most, so a walk from tag to tag reads the text
    // about once.
    static ImageTag next(QStringView text, qsizetype from);
};
