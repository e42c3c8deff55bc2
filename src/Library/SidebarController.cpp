/*
 * Turns sidebar actions into calls on the sidebar's model and the app state, and reports store
 * refusals through changeRefused. Filter changes and note saves add parts to a pending set, which
 * a zero-interval single-shot timer hands to the model in one request, so signals that arrive
 * within one event-loop turn cause a single refresh. Folder edits trim names and reject empty
 * ones. A drop on a folder either files the notes at once or keeps them until the user picks move
 * or add. The static methods supply the alert texts in the interface language.
 */
#include "Library/SidebarController.h"

#include "Base/AppLanguage.h"
#include "State/AppNotifications.h"
#include "State/AppState.h"

#include <utility>

SidebarController::SidebarController(AppState &appState, AppNotifications &notifications,
                                     QObject *parent)
    : QObject(parent)
    , m_appState(appState)
    , m_notifications(notifications)
{
    // A new filter writes nothing: the counts are read again only when a
    // write came before it that no refresh has read yet.
    connect(&appState, &AppState::sidebarFilterChanged, this,
            [this] { schedule(SidebarPart::counts); });
    // A save is shown in the editor and the list first: the sidebar reads
    // the store after it, together with the list's count change that the
    // same save may cause. A saved text changes the note's tags and may end
    // its tracking of a file (the local-files count); the store keeps the
    // note's folders and its pinned, archived and trashed flags as they
    // were, so the folder tree, whose counts are of live notes only, stays.
    connect(&notifications, &AppNotifications::noteDidUpdate, this,
            [this] { schedule(SidebarParts(SidebarPart::counts) | SidebarPart::tags); });
    // Folder changes reload the folders and counts directly rather than through the scheduled
    // refresh; deleteFolder and finishFiling emit this signal after their own writes.
    connect(&notifications, &AppNotifications::folderDidChange, this, [this] {
        m_model.loadFolders();
        m_model.updateCounts();
    });
    // A single shot at interval zero fires once control returns to the event loop, after every
    // schedule call made before then.
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(0);
    connect(&m_refreshTimer, &QTimer::timeout, this, &SidebarController::runScheduledRefresh);
}

void SidebarController::initialLoad(SqliteConnection &context)
{
    // Reads every part directly at start, without going through the timer.
    m_model.setup(context);
    m_model.updateCounts();
    m_model.loadTags();
    m_model.loadFolders();
}

void SidebarController::scheduleRefresh()
{
    schedule(allSidebarParts);
}

void SidebarController::schedule(SidebarParts parts)
{
    // Parts accumulate across calls, and only the first call since the last refresh starts the
    // timer: counts, then tags, give one request for both.
    m_scheduledParts |= parts;
    if (!m_refreshTimer.isActive())
        m_refreshTimer.start();
}

void SidebarController::runScheduledRefresh()
{
    // std::exchange hands over the accumulated parts and clears them in one step, so a schedule
    // made during the request starts a fresh set.
    m_model.request(std::exchange(m_scheduledParts, {}));
}

void SidebarController::selectFilter(const SidebarFilter &filter)
{
    m_appState.setSidebarFilter(filter);
}

bool SidebarController::isChosen(const SidebarFilter &filter) const
{
    return m_appState.sidebarFilter() == filter;
}

bool SidebarController::commitNewFolder(const QString &text)
{
    // Whitespace-only names are refused here. The return says whether a folder was attempted; a
    // store refusal still arrives through changeRefused.
    const QString name = text.trimmed();
    if (name.isEmpty())
        return false;
    m_model.createFolder(name, std::nullopt);
    tellRefusal();
    return true;
}

void SidebarController::commitRename(const QUuid &folderID, const QString &text)
{
    const QString name = text.trimmed();
    // An empty name leaves the folder as it is, but tellRefusal runs either way.
    if (!name.isEmpty())
        m_model.renameFolder(folderID, name);
    tellRefusal();
}

bool SidebarController::createSubfolder(const QUuid &parentID, const QString &text)
{
    const QString name = text.trimmed();
    if (name.isEmpty())
        return false;
    m_model.createFolder(name, parentID);
    tellRefusal();
    return true;
}

void SidebarController::deleteFolder(const QUuid &folderID)
{
    // Checked before the delete, while the subtree can still be read from the model: the chosen
    // folder may be the deleted one or any folder beneath it.
    const Folder *chosen = m_appState.sidebarFilter().folderValue();
    const bool showsIt =
        chosen && (chosen->id == folderID || m_model.subtreeIDs(folderID).contains(chosen->id));
    // tellRefusal returns void, so its call can be returned directly.
    if (!m_model.deleteFolder(folderID))
        return tellRefusal();
    // The filter leaves the deleted folder, so new notes never land in it.
    if (showsIt)
        m_appState.setSidebarFilter(SidebarFilter::allNotes());
    emit m_notifications.folderDidChange();
}

void SidebarController::finishFiling()
{
    tellRefusal();
    m_model.updateCounts();
    emit m_notifications.folderDidChange();
}

void SidebarController::tellRefusal()
{
    // Emits only when the model yields a refusal cause, using StoreFailureReason's text for it.
    if (const std::optional<StoreFailureReason::Cause> cause = m_model.takeRefusal())
        emit changeRefused(StoreFailureReason::text(*cause));
}

SidebarController::DropResult SidebarController::dropOnFolder(const QStringList &items,
                                                              const QUuid &folderID)
{
    const QList<QUuid> ids = SidebarViewModel::droppedNoteIDs(items);
    // Without a store nothing can be filed: not taken.
    if (ids.isEmpty() || !m_model.folderRepository())
        return DropResult::refused;
    // One note already in another folder is enough to ask; the whole dropped set is kept for
    // moveNotesToFolder or addNotesToFolder to use after the answer.
    for (const QUuid &id : ids) {
        if (m_model.noteIsInOtherFolder(id, folderID)) {
            m_pendingNoteIDs = ids;
            m_pendingFolderID = folderID;
            return DropResult::askMoveOrAdd;
        }
    }
    // Zero notes filed counts as a refusal, and the store's cause is told if there is one.
    if (m_model.addNotesToFolder(ids, folderID) == 0) {
        tellRefusal();
        return DropResult::refused;
    }
    finishFiling();
    return DropResult::filed;
}

void SidebarController::moveNotesToFolder()
{
    // Both answers clear the pending set, so a second answer without a new drop passes an empty
    // list.
    m_model.moveNotesToFolder(m_pendingNoteIDs, m_pendingFolderID);
    m_pendingNoteIDs.clear();
    m_pendingFolderID = {};
    finishFiling();
}

void SidebarController::addNotesToFolder()
{
    m_model.addNotesToFolder(m_pendingNoteIDs, m_pendingFolderID);
    m_pendingNoteIDs.clear();
    m_pendingFolderID = {};
    finishFiling();
}

bool SidebarController::dropOnAllNotes(const QStringList &items)
{
    const QList<QUuid> ids = SidebarViewModel::droppedNoteIDs(items);
    if (ids.isEmpty() || !m_model.folderRepository())
        return false;
    // Zero notes removed counts as a refusal, as with a drop on a folder.
    if (m_model.removeNotesFromAllFolders(ids) == 0) {
        tellRefusal();
        return false;
    }
    finishFiling();
    return true;
}

QString SidebarController::changeRefusedTitle()
{
    return AppLanguage::pick(QStringLiteral("Foldery"), QStringLiteral("Folders"));
}

QString SidebarController::changeRefusedMessage(const QString &cause)
{
    // %1 takes the cause text.
    return AppLanguage::pick(QStringLiteral("Baza notatek nie przyjęła zmiany (%1). Foldery i "
                                            "notatki pozostają bez zmian; spróbuj ponownie za "
                                            "chwilę."),
                             QStringLiteral("The notes store did not take the change (%1). The "
                                            "folders and notes stay as they were; try again in "
                                            "a moment."))
        .arg(cause);
}

QString SidebarController::dropChoiceTitle()
{
    return AppLanguage::pick(QStringLiteral("Przenieść czy dodać do folderu?"),
                             QStringLiteral("Move or add to folder?"));
}

QString SidebarController::dropChoiceMessage(int noteCount)
{
    // Exactly one note gets the singular wording; any other count, zero included, gets the plural.
    if (noteCount == 1)
        return AppLanguage::pick(
            QStringLiteral(
                "Ta notatka jest już w folderze. Przenieść ją czy dodać do tego folderu?"),
            QStringLiteral("This note is already in a folder. Do you want to move it or also add "
                           "it to this folder?"));
    return AppLanguage::pick(
        QStringLiteral("Te notatki są już w folderach. Przenieść je czy dodać do tego folderu?"),
        QStringLiteral("These notes are already in folders. Do you want to move them or also add "
                       "them to this folder?"));
}

QString SidebarController::moveButtonText()
{
    return AppLanguage::pick(QStringLiteral("Przenieś (usuń z innych folderów)"),
                             QStringLiteral("Move (remove from other folders)"));
}

QString SidebarController::addButtonText()
{
    return AppLanguage::pick(QStringLiteral("Dodaj (zachowaj w bieżących folderach)"),
                             QStringLiteral("Add to this folder (keep in current folders)"));
}
