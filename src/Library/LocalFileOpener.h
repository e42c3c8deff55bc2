#pragma once

#include "Library/LocalMarkdownFile.h"
#include "State/LocalFileOpenRequest.h"

#include <QList>
#include <QObject>

class AppNotifications;
class AppState;
class NoteListPrompts;
class NoteListViewModel;
class PendingLocalFiles;
struct Note;

// Opens Markdown files from disk for editing in place, as notes of the
// list: those chosen in the Open dialog, those handed to the program and
// those queued before the list loaded. A file finds the note that tracks
// it, or makes one; the note is selected under the local-files filter.
class LocalFileOpener : public QObject
{
    Q_OBJECT
public:
    LocalFileOpener(AppState &appState, AppNotifications &notifications,
                    PendingLocalFiles &pendingLocalFiles, NoteListPrompts &prompts,
                    NoteListViewModel &model, QObject *parent = nullptr);

    // The list has loaded: opens the files queued before it, and from now
    // on each file handed over at once.
    void listLoaded();
    // Asks for files in the Open dialog and opens them.
    void openMarkdownFiles();
    void openLocalFile(const LocalFileOpenRequest &request);
    void processPendingLocalFileRequests();
    // Tells the user which files were not opened, and why.
    void reportNotOpened(const QList<LocalMarkdownFile::Refusal> &refusals);

private:
    void handleOpenLocalFile(const LocalFileOpenRequest &request);
    bool upgradeImportedNote(Note &note, const LocalFileOpenRequest &request);

    AppState &m_appState;
    AppNotifications &m_notifications;
    PendingLocalFiles &m_pendingLocalFiles;
    NoteListPrompts &m_prompts;
    NoteListViewModel &m_model;
    bool m_listLoaded = false;
};
