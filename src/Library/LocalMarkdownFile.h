#pragma once

#include <QString>

#include <optional>

// Markdown files on disk as the notes list opens them for editing in place.
namespace LocalMarkdownFile {

// Why a file's text could not be read.
enum class ReadFailure {
    none,
    missing,
    folder,
    // A FIFO, a device or a socket: never read, as it could block.
    notRegularFile,
    permissionDenied,
    tooLarge,
    notUtf8,
    // Any other failure of the system, told in `detail`.
    unreadable,
};

// A file that was not opened, by name, and why. `detail` carries the
// system's words for an unreadable file.
struct Refusal
{
    QString fileName;
    ReadFailure failure = ReadFailure::unreadable;
    QString detail;
};

struct Reading
{
    std::optional<QString> text;
    ReadFailure failure = ReadFailure::none;
    QString detail;

    // The refusal of the file at `path`, for a reading that failed.
    Refusal refusal(const QString &path) const;
};

// The whole text of a regular file of at most FileSizeLimits::
// maxTextFileBytes, strictly UTF-8; for anything else (a folder, a FIFO or
// device, which would block, a larger file, unreadable bytes) no text and
// the reason.
Reading read(const QString &path);
// The same, the text alone; `tooLarge` tells a file refused for its size
// alone.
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
