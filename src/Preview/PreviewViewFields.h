#pragma once

#include "Preview/ScrollSource.h"
#include "Rendering/Theme.h"

#include <QByteArray>
#include <QString>

#include <functional>

// What the owner of a preview hands it at every update.
struct PreviewViewFields
{
    // The complete page (see PreviewPage).
    QString html;
    // The body of the same page, for replacing the content of a loaded page
    // in place; empty means every change of html reloads the page.
    QString bodyHTML;
    // The same body as UTF-8, when the owner has it at hand (made off the
    // window's thread); empty means the view encodes bodyHTML itself.
    QByteArray bodyUtf8;
    // The theme the page was built with. The page carries the theme's CSS;
    // the view only takes its background colour, shown before the page
    // paints.
    Theme theme = Theme::light();
    // The shared scroll position, 0 to 1, and which side moved it last. The
    // preview follows it only when the editor moved last.
    double scrollPercent = 0.0;
    ScrollSource scrollSource = ScrollSource::none;
    // Called with the preview's own scroll position when the user scrolls it.
    std::function<void(double)> onScrollChanged;
};
