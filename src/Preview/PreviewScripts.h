#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The scripts the preview host sends to its page.
namespace PreviewScripts {

// The body escaped for a script template literal: backslashes doubled first,
// then a backslash before every backquote and every "${".
QString escapeForTemplateLiteral(const QString &body);

// "fetchContent(<address as a JSON string>);", or with the scroll position
// to take once the body is in place: "fetchContent(<address>, <number>);".
QString fetchContent(const QUrl &address, std::optional<double> scrollPercent = std::nullopt);

// Puts new theme CSS into a loaded page in place of the page's own (the
// first style element of its head), leaving body, script and scroll
// position as they are.
QString replaceThemeCSS(const QString &css);

// "scrollToPercent(<number>);"
QString scrollToPercent(double percent);

// Scrolls smoothly to the element with the given identifier. The identifier
// travels as a JSON string, so no address can break out of it.
QString scrollToFragment(const QString &fragment);

// The shortest decimal text that reads back as the same double, always with
// a fraction part ("0.0", "0.5", "1.0"), in exponent form below 1e-4 and from
// 1e16 up ("1e-05", "1.5e+16").
QString number(double value);

} // namespace PreviewScripts
