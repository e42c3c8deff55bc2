#pragma once

#include "Library/SidebarViewModel.h"
#include "Store/Model/SidebarFilter.h"

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QUuid>

class AppNotifications;
class AppState;
class SqliteConnection;

// The sidebar's reactions and decisions apart from its widgets: which
// filter is chosen, what each event reloads, what the folder fields do with
// their text, and how dropped notes are filed (at once, or after the user
// chose between moving and adding).
class SidebarController : public QObject
{
    Q_OBJECT
public:
    SidebarController(AppState &appState, AppNotifications &notifications,
                      QObject *parent = nullptr);

    SidebarViewModel &model() { return m_model; }

    void initialLoad(SqliteConnection &context);
    // Counts, tags and folder counts again, after the notes list created,
    // moved or deleted notes: a moment later, so the act that changed the
    // notes is shown first, and once for a burst of changes. Each part is
    // read only when the store was written since that part was last read,
    // and on a thread of its own (SidebarViewModel::request). A saved note
    // and a new filter take the same route, asking for fewer parts.
    void scheduleRefresh();

    void selectFilter(const SidebarFilter &filter);
    bool isChosen(const SidebarFilter &filter) const;

    // The new root folder's field: false when the text is blank (nothing
    // created). The field closes either way.
    bool commitNewFolder(const QString &text);
    // A blank name keeps the old one.
    void commitRename(const QUuid &folderID, const QString &text);
    // False when the name is blank: the popover stays open.
    bool createSubfolder(const QUuid &parentID, const QString &text);
    // A filter on the folder or on any folder below it goes back to all
    // notes first, so new notes never land in a deleted folder.
    void deleteFolder(const QUuid &folderID);

    enum class DropResult { refused, filed, askMoveOrAdd };
    DropResult dropOnFolder(const QStringList &items, const QUuid &folderID);
    // The drop waiting for the choice.
    const QList<QUuid> &pendingDropNoteIDs() const { return m_pendingNoteIDs; }
    void moveNotesToFolder();
    void addNotesToFolder();
    // There is no cancel step: a cancelled choice changes nothing, and the
    // waiting drop stays until the next one.
    // On the all-notes row: the notes leave every folder.
    bool dropOnAllNotes(const QStringList &items);

    // The move-or-add question's texts for that many notes.
    static QString dropChoiceTitle();
    static QString dropChoiceMessage(int noteCount);
    static QString moveButtonText();
    static QString addButtonText();
    // The alert for a folder change the store refused, for that cause.
    static QString changeRefusedTitle();
    static QString changeRefusedMessage(const QString &cause);

signals:
    // A folder change the user asked for was refused by the store; the
    // folders and notes stay as they were. `cause` is in the interface
    // language.
    void changeRefused(const QString &cause);

private:
    // Tests see whether a refresh is under way through this one seam.
    friend class SidebarProbe;

    void finishFiling();
    void tellRefusal();
    void schedule(SidebarParts parts);
    void runScheduledRefresh();

    AppState &m_appState;
    AppNotifications &m_notifications;
    SidebarViewModel m_model;
    QList<QUuid> m_pendingNoteIDs;
    QUuid m_pendingFolderID;
    // The scheduled refresh and the parts it reads.
    QTimer m_refreshTimer;
    SidebarParts m_scheduledParts;
};
