#pragma once

#include <QString>

#include <optional>

// Markdown files on disk as the notes list opens them for editing in place.
namespace LocalMarkdownFile {

// md, markdown, mdown, mkd or txt, in any case.
bool hasOpenableExtension(const QString &path);

// The whole text of a regular file of at most FileSizeLimits::
// maxTextFileBytes, strictly UTF-8; none for anything else (a folder, a
// FIFO or device, which would block, a larger file, unreadable bytes).
// `tooLarge` tells a file refused for its size alone.
std::optional<QString> readText(const QString &path, bool *tooLarge = nullptr);

// The path with symlinks and "." / ".." resolved; the cleaned absolute
// path when the file does not exist.
QString canonicalPath(const QString &path);

// Whether the file, with every symlink in its path followed, is the
// folder or lies inside it (the folder's own path resolved the same way).
// False when either does not exist.
bool liesInside(const QString &path, const QString &folder);

// Replaces the text of the file the path names (after links) whole: a new
// file renamed over the old one, the old one kept when any write fails.
// Only a regular file is replaced (or a new one made where there is none):
// a folder, FIFO, device or socket is refused. False with the reason, in
// the interface language, in `error` when it could not.
bool writeText(const QString &path, const QString &text, QString *error);

} // namespace LocalMarkdownFile
