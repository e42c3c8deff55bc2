#pragma once

#include "Library/ImportImagePass.h"
#include "Library/LocalMarkdownFile.h"

#include <QHash>
#include <QString>

#include <optional>

class ReadAheadBudget;

// One file of an import read ahead, away from the window's thread: its
// text, what the note takes from it, and the images it shows, each checked,
// read and thumbnailed as the import would do it when storing the note.
struct PreparedImportFile
{
    // None when the file is skipped, with why.
    std::optional<QString> text;
    LocalMarkdownFile::ReadFailure failure = LocalMarkdownFile::ReadFailure::none;
    QString detail;
    // The note's title and word count from its text.
    QString title;
    int wordCount = 0;
    // By reference target (ImportImagePass::localTargets): the image to
    // store, none for one that is not taken. A target left out was not
    // read ahead.
    QHash<QString, std::optional<ImportImagePass::StoredImage>> images;
};

namespace ImportFileReader {

// `root` is the folder the user chose, where the file was found; empty for
// a file chosen on its own. A file found in a folder is read at its real
// place, and only when that lies inside the folder. With a budget, what
// the file holds is counted in it as it is read: the text always, each
// image only while it fits (one that does not is left out, to be read
// when the note is stored). Safe on any thread.
PreparedImportFile read(const QString &path, const QString &root,
                        ReadAheadBudget *budget = nullptr);

// About how many bytes of memory the file's text and images take.
qint64 heldBytes(const PreparedImportFile &file);

} // namespace ImportFileReader
