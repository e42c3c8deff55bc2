/*
 * Builds the editor header's values from an optional note and carries out the header's actions.
 * make() fills the badge, the word count and the list of note buttons. noteButton() and
 * rightButton() then turn each listed button into a symbol name and a help text. noteButton()
 * reads the note's flags each time it is called, so the pin and archive labels follow the note's
 * current state. The note actions post through AppNotifications or change AppState, and they do
 * nothing when no note is given.
 */
#include "Editor/EditorHeaderModel.h"

#include "Base/AppLanguage.h"
#include "Base/NoteActionLabels.h"
#include "State/AppNotifications.h"
#include "State/AppState.h"
#include "State/MenuShortcuts.h"
#include "Store/Model/SyncStatus.h"

#include <algorithm>
#include <limits>

namespace {

// A note that tracks a file gets the blue local-file badge whatever its sync status. For any other
// note, the symbol and colour follow syncStatus, and the label and help text come from the
// status's display name.
EditorHeaderModel::Badge badgeFor(const Note &note)
{
    if (note.tracksFile()) {
        return {QStringLiteral("doc.on.doc"), EditorHeaderModel::BadgeColor::blue,
                AppLanguage::pick("Plik lokalny", "Local File"),
                AppLanguage::pick("Edytujesz plik lokalny z dysku", "Editing local file on disk")};
    }
    // The badge starts with an empty symbol and the secondary colour. A status outside the three
    // cases below keeps those defaults but still gets a label and a help text.
    EditorHeaderModel::Badge badge;
    switch (note.syncStatus) {
    case SyncStatus::synced:
        badge.symbol = QStringLiteral("checkmark.icloud");
        badge.color = EditorHeaderModel::BadgeColor::green;
        break;
    case SyncStatus::conflict:
        badge.symbol = QStringLiteral("exclamationmark.icloud");
        badge.color = EditorHeaderModel::BadgeColor::orange;
        break;
    case SyncStatus::pending:
        badge.symbol = QStringLiteral("iphone");
        badge.color = EditorHeaderModel::BadgeColor::secondary;
        break;
    }
    badge.label = SyncStatusValues::displayName(note.syncStatus);
    // The help text is derived from the displayed label, not from the status value itself.
    badge.help = AppLanguage::syncStatusText(badge.label);
    return badge;
}

} // namespace

// Without a note, the result has hasNote false and leaves the badge, word count and buttons at
// their defaults.
EditorHeaderModel EditorHeaderModel::make(const std::optional<Note> &note)
{
    EditorHeaderModel model;
    if (!note)
        return model;
    model.hasNote = true;
    model.badge = badgeFor(*note);
    // The count is clamped into int range before it is formatted. A stored count of 3000000000
    // shows as 2147483647, and a negative count shows as 0.
    model.wordCount = AppLanguage::wordCountText(
        int(std::clamp<std::int64_t>(note->wordCount, 0, std::numeric_limits<int>::max())));
    // The note buttons always come in the order pin, archive, trash. Reveal is appended only when
    // the note has a source file path.
    model.noteButtons = {NoteButton::pin, NoteButton::archive, NoteButton::trash};
    if (note->sourceFilePath)
        model.noteButtons.append(NoteButton::reveal);
    return model;
}

// Reveal, and any value the switch does not match, ends up at the folder button after the switch.
EditorHeaderModel::Button EditorHeaderModel::noteButton(NoteButton button, const Note &note)
{
    namespace Labels = NoteActionLabels;
    switch (button) {
    case NoteButton::pin:
        // The label names what a click would do. A pinned note shows the filled pin with the unpin
        // text, and an unpinned note shows the plain pin with the pin text.
        return note.isPinned ? Button{QStringLiteral("pin.fill"), Labels::unpin()}
                             : Button{QStringLiteral("pin"), Labels::pin()};
    case NoteButton::archive:
        return {QStringLiteral("archivebox"),
                note.isArchived ? Labels::unarchive() : Labels::archive()};
    case NoteButton::trash:
        return {QStringLiteral("trash"), Labels::moveToTrash()};
    case NoteButton::reveal:
        break;
    }
    return {QStringLiteral("folder"), Labels::revealInFileManager()};
}

// The right-hand buttons have a fixed order; rightButton() gives each one its symbol and help
// text.
QList<EditorHeaderModel::RightButton> EditorHeaderModel::rightButtons()
{
    return {RightButton::assistant, RightButton::reader, RightButton::email,
            RightButton::exportNote};
}

EditorHeaderModel::Button EditorHeaderModel::rightButton(RightButton button)
{
    // The keys named are the ones the menus bind.
    const auto withKey = [](const char *polish, const char *english, const char *menuItem) {
        // The shortcut text fills the %1 in whichever language text pick() chooses. For example,
        // "Reader Mode (%1)" becomes that text followed by the readerMode shortcut in parentheses.
        return AppLanguage::pick(polish, english)
            .arg(MenuShortcuts::displayText(QLatin1String(menuItem)));
    };
    switch (button) {
    case RightButton::assistant:
        return {QStringLiteral("apple.intelligence"),
                withKey("Asystent AI (%1)", "AI Assistant (%1)", "aiAssistant")};
    case RightButton::reader:
        return {QStringLiteral("book"),
                withKey("Tryb czytnika (%1)", "Reader Mode (%1)", "readerMode")};
    case RightButton::email:
        return {QStringLiteral("envelope"),
                withKey("Wyślij notatkę e-mailem (%1)", "Send note as email (%1)",
                        "sendAsEmail")};
    // Export breaks out of the switch so that it shares the fallback return below.
    case RightButton::exportNote:
        break;
    }
    return {QStringLiteral("square.and.arrow.up"),
            withKey("Eksport (%1)", "Export (%1)", "export")};
}

QString EditorHeaderModel::modePickerLabel()
{
    return AppLanguage::pick("Tryb", "Mode");
}

// Any mode outside the three cases falls back to the picker's own label.
QString EditorHeaderModel::modeTitle(EditorMode mode)
{
    switch (mode) {
    case EditorMode::editor:
        return AppLanguage::pick("Tryb: edytor", "Mode: Editor");
    case EditorMode::split:
        return AppLanguage::pick("Tryb: widok podzielony", "Mode: Split View");
    case EditorMode::preview:
        return AppLanguage::pick("Tryb: podgląd", "Mode: Preview");
    }
    return modePickerLabel();
}

void EditorHeaderModel::postNoteAction(const std::optional<Note> &note, NoteActionType type,
                                       AppNotifications &notifications)
{
    if (!note)
        return;
    // The emitted action carries only the note's id and the action type.
    emit notifications.noteAction(NoteAction{note->id, type});
}

void EditorHeaderModel::moveNoteToTrash(const std::optional<Note> &note,
                                        AppNotifications &notifications, AppState &appState)
{
    if (!note)
        return;
    // The trash action is posted first, while the note is still at hand. After that, both the
    // selected note and its ID are cleared, the ID to a null QUuid.
    postNoteAction(note, NoteActionType::moveToTrash, notifications);
    appState.setSelectedNote(std::nullopt);
    appState.setSelectedNoteID(QUuid());
}

void EditorHeaderModel::toggleAssistantPanel(AppState &appState)
{
    // Each call flips the current visibility, so two calls leave the panel as it was.
    appState.setAIAssistantVisible(!appState.isAIAssistantVisible());
}

void EditorHeaderModel::presentExportSheet(AppState &appState)
{
    // This only sets the flag to true, so calling it while the sheet is already presented changes
    // nothing.
    appState.setExportSheetPresented(true);
}
