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
    // moved or deleted notes: a moment later, each part in a turn of the
    // event loop of its own, so the act that changed the notes is shown
    // first, input is handled between the parts, and a burst of changes
    // reads the store once.
    void scheduleRefresh();
    // Whether a scheduled refresh has parts still to run or the tags it
    // asked for have not come back.
    bool isRefreshPending() const { return m_nextRefreshPart != 0 || m_model.tagsPending(); }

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

private:
    void finishFiling();
    void runScheduledPart();

    AppState &m_appState;
    AppNotifications &m_notifications;
    SidebarViewModel m_model;
    QList<QUuid> m_pendingNoteIDs;
    QUuid m_pendingFolderID;
    // The scheduled refresh: the part it runs next (0 when none waits).
    QTimer m_refreshTimer;
    int m_nextRefreshPart = 0;
};
