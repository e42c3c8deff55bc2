#pragma once

#include <QString>

#include <optional>

// Markdown files on disk as the notes list opens them for editing in place.
namespace LocalMarkdownFile {

// md, markdown, mdown, mkd or txt, in any case.
bool hasOpenableExtension(const QString &path);

// The whole text of a regular file, strictly UTF-8; none for anything else
// (a folder, a FIFO or device, which would block, unreadable bytes).
std::optional<QString> readText(const QString &path);

// The path with symlinks and "." / ".." resolved; the cleaned absolute
// path when the file does not exist.
QString canonicalPath(const QString &path);

// Replaces the text of the file the path names (after links) whole: a new
// file renamed over the old one, the old one kept when any write fails.
// False with the reason in `error` when it could not.
bool writeText(const QString &path, const QString &text, QString *error);

} // namespace LocalMarkdownFile
