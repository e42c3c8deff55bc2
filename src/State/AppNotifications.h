#pragma once

#include "State/ExternalFileImportRequest.h"
#include "State/LocalFileOpenRequest.h"
#include "State/NoteAction.h"
#include "Store/Model/Note.h"

#include <QObject>

// The application's notifications: one signal per name, each carrying its
// payload type. One instance lives as long as the application and is handed
// to every poster and observer. Post by emitting the signal on the main
// thread (`emit notifications.createNewNote();`); observers connect directly
// and run synchronously within the post, in the order they connected. A
// notification that nothing observes at the moment is lost.
class AppNotifications : public QObject
{
    Q_OBJECT
public:
    explicit AppNotifications(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    // The smallest and largest level formatHeading carries.
    static constexpr int minimumHeadingLevel = 1;
    static constexpr int maximumHeadingLevel = 6;

signals:
    // Each name below says who sends it → who listens. Senders and
    // listeners sit in folders that may not include each other (the editor
    // and the notes list), or the sender is a menu that only posts, so they
    // meet here rather than through a direct connection.

    // File menu: New Note → NoteListController creates a note and selects it.
    void createNewNote();
    // Format menu (formatHeading through AppCommands::postHeading, 1 to 6)
    // → EditorView applies the same formatting as the formatting bar's
    // button to the open note; nothing happens without one.
    void formatBold();
    void formatItalic();
    void formatStrikethrough();
    void formatLink();
    void formatCodeBlock();
    void formatHeading(int level);
    void formatTaskList();
    // File menu: Import Markdown → NoteListView opens its import panel.
    void importMarkdown();
    // View menu → EditorView opens the reader window / composes an e-mail.
    void openReaderMode();
    void sendAsEmail();
    // The editor header's note buttons (EditorHeaderModel) →
    // NoteListController carries the action out.
    void noteAction(const NoteAction &action);
    // SidebarController and NoteListController, when folder membership
    // changed → both reload.
    void folderDidChange();
    // Nothing in the program sends this yet; it is how a part that hands
    // one outside file over for import would do so → NoteListController
    // imports the text as a new note and selects it.
    void importExternalFile(const ExternalFileImportRequest &request);
    // File menu: Open → NoteListController opens its panel for files edited
    // in place.
    void openMarkdownPreview();
    // AppDelegate, for a file handed over from the desktop (also queued in
    // PendingLocalFiles) → NoteListController opens it.
    void openLocalFile(const LocalFileOpenRequest &request);
    // NoteListController, when the selected note's file was opened again →
    // EditorView reloads the note from its file.
    void reloadCurrentNoteFromDisk();
    // EditorViewModel, after each save or reload, with the saved note →
    // NoteListController updates its row; SidebarController re-reads its
    // counts and tags (a saved text leaves every note's folders as they were).
    void noteDidUpdate(const Note &note);
    // EditorViewModel, whenever the notes whose typing the store refused
    // (and which it tries again to store) change, with all of them →
    // NoteListController marks their rows as not saved.
    void unsavedNotesChanged(const QList<QUuid> &noteIDs);
};
