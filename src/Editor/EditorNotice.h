#pragma once

#include <QString>

// Something the editor must tell the user about the open note: a failed
// save, a file that could not be read or written, a file changed or removed
// by another program, an image that was refused. The text is built in the
// interface language when it is asked for.
struct EditorNotice
{
    enum class Kind {
        none,
        // The store refused the save; the text stays in the editor.
        saveFailed,
        // A tracked note's file could not be opened or read: the stored text
        // is shown and the file is left alone.
        fileNotLoaded,
        // Writing the tracked file failed.
        fileWriteFailed,
        // Another program changed the file while the editor held unsaved
        // edits: the user chooses between the two texts.
        fileChangedOnDisk,
        // The tracked file was deleted or moved away.
        fileMissing,
        // The chosen or pasted file is no image the preview can show.
        imageNotSupported,
        // The chosen image file could not be read.
        imageUnreadable,
        // The store refused the image.
        imageSaveFailed,
    };

    Kind kind = Kind::none;
    // The file, the image's name or the error, as the kind needs it.
    QString detail;

    bool isShown() const { return kind != Kind::none; }
    // Whether the notice offers to reload the file (fileChangedOnDisk).
    bool offersReload() const { return kind == Kind::fileChangedOnDisk; }
    QString text() const;

    friend bool operator==(const EditorNotice &, const EditorNotice &) = default;
};
