#pragma once

#include "Store/Sqlite/StoreFailureReason.h"

#include <QString>
#include <QStringList>

#include <optional>

// What the notes list asks of the user and of the desktop: questions, file
// choosers and the file manager. The window supplies the real dialogs; tests
// supply answers.
class NoteListPrompts
{
public:
    virtual ~NoteListPrompts() = default;

    // "Delete Permanently" is final: true when the user confirmed it.
    virtual bool confirmDeletePermanently(const QString &noteTitle) = 0;

    // A note imported from a file now opened for editing in place, whose
    // text in the app differs from the file's.
    enum class UpgradeChoice { useFile, keepNoteText, cancel };
    virtual UpgradeChoice chooseUpgradeText(const QString &noteTitle, const QString &fileName) = 0;

    // Markdown files to open for editing in place; empty when cancelled.
    virtual QStringList chooseFilesToOpen() = 0;

    // Markdown files, or one folder, to import; empty when cancelled.
    virtual QStringList chooseImportFiles() = 0;
    virtual QString chooseImportFolder() = 0;
    // The summary at the end of an import, run to its end or stopped.
    virtual void showImportSummary(bool stopped, const QString &text) = 0;
    // Why files chosen to open were not opened.
    virtual void showFilesNotOpened(const QString &text) = 0;
    // A new note asked for could not be stored; `cause` says why, in the
    // interface language (StoreFailureReason). Keys typed afterwards must
    // not reach the note still open.
    virtual void showNoteNotCreated(const QString &cause) = 0;
    // A change to a note (pin, archive, trash, restore, delete, a folder
    // link) that the store refused; the note stays as it was. `cause` as
    // above.
    virtual void showChangeRefused(const QString &cause) = 0;
    // showChangeRefused() when the store refused a change (`cause`).
    void tellRefusal(const std::optional<StoreFailureReason::Cause> &cause)
    {
        if (cause)
            showChangeRefused(StoreFailureReason::text(*cause));
    }

    // Shows the file selected in the desktop's file manager.
    virtual void revealInFileManager(const QString &path) = 0;
};
