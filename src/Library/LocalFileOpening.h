#pragma once

#include "Library/LocalMarkdownFile.h"
#include "State/LocalFileOpenRequest.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The one way from a Markdown file on disk to a LocalFileOpenRequest,
// wherever the file comes from: its name is checked against the types that
// place takes, its text read as strict UTF-8 and its bookmark made. Each
// place prints its own log lines and hands the request on its own way.
namespace LocalFileOpening {

// Where a file comes from; each takes its own set of types (accepts()).
enum class Entry {
    // Given to the program: its command line, or a later launch's.
    givenToProgram,
    // Chosen in the Open dialog, or found in a folder being imported.
    openDialogOrFolder,
};

// Whether a file from `entry` is taken by its name: md, markdown, mdown and
// mkd from everywhere, txt from the Open dialog and folders only. The
// extension is what follows the last dot of the file name, in any case; a
// name whose only dot is its first character (".md") has none.
bool accepts(Entry entry, const QString &path);

// The file-name patterns of the types `entry` takes, for a file dialog's
// filter: a pattern matches a name exactly when accepts() takes it (at
// least one character before the dot, each letter in either case).
QStringList namePatterns(Entry entry);

// Makes a file's bookmark data; throws AppError when it cannot.
using BookmarkMaker = std::function<QByteArray(const QString &path)>;

struct Opening
{
    // The file's request; none when it could not be opened.
    std::optional<LocalFileOpenRequest> request;
    // Why not, for the user: the reading's failure, or the bookmark's
    // (`unreadable`, with its error as the detail).
    LocalMarkdownFile::Refusal refusal;
    // The text was read but no bookmark could be made.
    bool bookmarkFailed = false;
};

// Reads the file at the absolute `path` and makes its bookmark.
Opening open(const QString &path, const BookmarkMaker &makeBookmark);

} // namespace LocalFileOpening
