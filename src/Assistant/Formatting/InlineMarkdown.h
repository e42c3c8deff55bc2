#pragma once

#include <QString>
#include <QStringView>

// Shows a model's reply with its inline Markdown as styling and everything
// else as typed: emphasis, strong emphasis, inline code, strikethrough and
// links become HTML; heading marks, list markers, spaces and line breaks
// stay as they are. The reply is untrusted: every character of it reaches
// the HTML escaped, and only http, https and mailto links become links (the
// text of any other link is shown without one).
//
// The reply is hostile input too: formatting takes time in proportion to its
// length, whatever its brackets, backticks and stars.
namespace InlineMarkdown {

// An HTML fragment for a rich-text label; line breaks are written as <br>
// and runs of spaces are kept with no-break spaces.
QString toHtml(const QString &markdown);

// The same, adding the number of steps taken to work: tests compare how it
// grows with the length of the text.
QString toHtml(const QString &markdown, qint64 &work);

// One line of the reply (no line feed in it) as toHtml shows it; toHtml is
// these lines joined with <br>. A trailing carriage return is the caller's to
// drop.
QString lineToHtml(QStringView line, qint64 &work);

} // namespace InlineMarkdown
