#pragma once

#include "Store/Sqlite/StoreFailureReason.h"

#include <QList>
#include <QString>

// Something the editor must tell the user about the open note: a failed
// save, a file that could not be read or written, a file changed or removed
// by another program, an image that was refused. The text is built in the
// interface language when it is asked for.
struct EditorNotice
{
    enum class Kind {
        none,
        // The store refused the save (or the note is no longer in it); the
        // text stays in the editor and the save is tried again.
        saveFailed,
        // The file at the store's path is no longer the store the program
        // opened (another program removed or replaced it): nothing is
        // stored; the text stays in the editor.
        storeReplaced,
        // A tracked note's file could not be opened or read: the stored text
        // is shown and the file is left alone.
        fileNotLoaded,
        // Writing the tracked file failed.
        fileWriteFailed,
        // Another program changed the file while the editor held unsaved
        // edits: the user chooses between the two texts.
        fileChangedOnDisk,
        // The tracked file was deleted or moved away: nothing is written
        // until the user saves it again there or stops tracking it.
        fileMissing,
        // Another file, or a link, took the tracked file's place: nothing
        // is written through it until the user decides, as for fileMissing.
        fileReplaced,
        // Another program made the tracked file something else than UTF-8
        // text, or larger than a note holds: the file cannot be shown, and
        // nothing is written to it until the user decides, as for
        // fileMissing.
        fileNotTextOnDisk,
        fileTooLargeOnDisk,
        // The note was opened with typing that its file does not hold yet
        // (a write that failed or was held back) while the file itself has
        // not changed since: the note kept it.
        unsavedFileText,
        // The chosen or pasted file is no image the preview can show.
        imageNotSupported,
        // The chosen image file could not be read.
        imageUnreadable,
        // The store refused the image.
        imageSaveFailed,
        // Pasted or dropped text was not inserted: the note would have
        // grown past the largest note the program handles.
        insertionTooLarge,
    };

    Kind kind = Kind::none;
    // The file, the image's name or the error, as the kind needs it.
    QString detail;
    // Why the store refused the note's text or the image.
    StoreFailureReason::Cause storeCause = StoreFailureReason::Cause::other;

    // What the user can do about the notice, each a button beside it.
    enum class Action {
        // Take the file's text into the editor.
        reloadFile,
        // Write the editor's text over the file's.
        keepEditorText,
        // Try the failed write again.
        retryWrite,
        // Write the text at the file's old place again.
        saveAgain,
        // Keep the text in the note only; the file is left alone.
        stopTracking,
    };

    bool isShown() const { return kind != Kind::none; }
    // Whether the kind tells that the tracked file is not there as a file
    // the note can show (missing, replaced, no longer text or too large).
    static bool isAboutFilePresence(Kind kind);
    // Whether the kind tells that the store has not taken the note's text.
    static bool isAboutTheStore(Kind kind) { return kind == Kind::saveFailed || kind == Kind::storeReplaced; }
    QList<Action> actions() const;
    bool offersReload() const { return actions().contains(Action::reloadFile); }
    // A notice that waits for a choice stays until the choice is made, and
    // one about text the store has not taken until it takes it.
    bool canBeDismissed() const;
    QString text() const;
    // The label of the action's button for this notice, in the interface
    // language.
    QString actionLabel(Action action) const;

    friend bool operator==(const EditorNotice &, const EditorNotice &) = default;
};
