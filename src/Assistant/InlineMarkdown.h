#pragma once

#include <QString>

// Shows a model's reply with its inline Markdown as styling and everything
// else as typed: emphasis, strong emphasis, inline code, strikethrough and
// links become HTML; heading marks, list markers, spaces and line breaks
// stay as they are. The reply is untrusted: every character of it reaches
// the HTML escaped, and only http, https and mailto links become links (the
// text of any other link is shown without one).
namespace InlineMarkdown {

// An HTML fragment for a rich-text label; line breaks are written as <br>
// and runs of spaces are kept with no-break spaces.
QString toHtml(const QString &markdown);

} // namespace InlineMarkdown
