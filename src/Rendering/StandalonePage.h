#pragma once

#include <QString>

// The page of the HTML export: the given CSS, a fixed layout style, the body
// and a script that scrolls smoothly to in-page anchors.
class StandalonePage
{
public:
    static QString document(const QString &title, const QString &css, const QString &bodyHTML);
};
