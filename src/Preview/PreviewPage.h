#pragma once

#include <QString>

#include <optional>

// The one page format of the previews: the editor's preview, the Markdown
// guide and the theme editor all join these fixed texts around their own CSS
// and body, in this order, with nothing between them:
//     headText() + css + middleText() + body + closingText()
// The closing text carries the page script with fetchContent(address, pct),
// scrollToPercent(pct) and the scroll listener that posts to the
// "scrollHandler" message handler when the host registered one.
// fetchContent reads a new body from the host's address and puts it in
// place of the shown one (then scrolls to pct, when given); when the body
// cannot be read it posts the address to the "bodyHandler" message handler.
// A newer fetchContent call drops the one still under way.
namespace PreviewPage {

QString headText();
QString middleText();
QString closingText();

// The whole page for a theme's CSS and a rendered body.
QString build(const QString &css, const QString &body);

// The CSS a page made by build() was built with; none for a page of any
// other form.
std::optional<QString> css(const QString &page);

// The text of the page's only script element, exactly as it stands between
// <script> and </script>.
QString scriptText();

// The Content-Security-Policy that every page of our web views is served
// with: only the page's own script (allowed by its hash) runs, styles may be
// inline, images and fonts come only from data addresses, the page's script
// may read the bodies the host offers under our page scheme, and nothing is
// fetched from anywhere else. Notes carry raw HTML, so this is what keeps a
// note from running script or calling home.
QString contentSecurityPolicy();

} // namespace PreviewPage
