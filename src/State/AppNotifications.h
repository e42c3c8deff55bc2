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
    // File menu: New Note. The notes list creates a note and selects it.
    void createNewNote();
    // Format menu. Nothing observes these yet.
    void formatBold();
    void formatItalic();
    void formatStrikethrough();
    void formatLink();
    void formatCodeBlock();
    void formatHeading(int level);
    void formatTaskList();
    // File menu: Import Markdown. The notes list opens its import panel.
    void importMarkdown();
    // View menu. The editor opens the reader window / composes an e-mail.
    void openReaderMode();
    void sendAsEmail();
    // The editor's note actions; the notes list carries them out.
    void noteAction(const NoteAction &action);
    // Folder membership changed; the notes list and the sidebar reload.
    void folderDidChange();
    // One outside file for the notes list to import as a new note.
    void importExternalFile(const ExternalFileImportRequest &request);
    // File menu: Open. The notes list opens its panel for files edited in place.
    void openMarkdownPreview();
    // A file handed over from the desktop (also queued in PendingLocalFiles).
    void openLocalFile(const LocalFileOpenRequest &request);
    // The notes list asks the editor to reload the selected note from its file.
    void reloadCurrentNoteFromDisk();
    // The editor saved or reloaded a note; carries the saved note.
    void noteDidUpdate(const Note &note);
};
