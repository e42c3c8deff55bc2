#pragma once

#include <QString>
#include <QUrl>

// The reader window's page: the preview page's head with the theme's CSS,
// then rules laid out for reading (a centred column at most 720 pixels
// wide, generous margins, roomy images and headings), then the rendered
// body. The page carries no script, and the window runs none.
namespace ReaderPage {

QString build(const QString &css, const QString &body);

// The window's title: the note's title, or "Reader" for a note without one.
QString windowTitle(const QString &noteTitle);

// What a clicked link in the reader does: web and mail addresses open in
// the user's default application; every other address (files, other
// schemes, places in the page) opens nothing. The reader page itself is
// never replaced by a click.
bool opensExternally(const QUrl &url);

} // namespace ReaderPage
