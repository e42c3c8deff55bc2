#pragma once

#include "State/NoteAction.h"
#include "Store/Model/EditorMode.h"
#include "Store/Model/Note.h"

#include <QList>
#include <QString>

#include <optional>

class AppNotifications;
class AppState;

// What the editor header shows for the open note, as plain values: the
// status badge, the word count, the note's own buttons and the four buttons
// on the right. Texts are in the current interface language.
struct EditorHeaderModel
{
    enum class BadgeColor { blue, green, secondary, orange };

    struct Badge
    {
        QString symbol;
        BadgeColor color = BadgeColor::secondary;
        QString label;
        QString help;
    };

    enum class NoteButton { pin, archive, trash, reveal };
    enum class RightButton { assistant, reader, email, exportNote };

    struct Button
    {
        QString symbol;
        QString help;
    };

    // Present only while a note is open.
    bool hasNote = false;
    Badge badge;
    QString wordCount;
    QList<NoteButton> noteButtons;

    static EditorHeaderModel make(const std::optional<Note> &note);

    static Button noteButton(NoteButton button, const Note &note);
    static Button rightButton(RightButton button);
    static QList<RightButton> rightButtons();
    // The mode picker's hidden label.
    static QString modePickerLabel();
    // A segment's own name, where it is offered as a menu entry.
    static QString modeTitle(EditorMode mode);

    // The actions. Each does nothing without a note.
    static void postNoteAction(const std::optional<Note> &note, NoteActionType type,
                               AppNotifications &notifications);
    // Posts the trash action, then leaves no note selected.
    static void moveNoteToTrash(const std::optional<Note> &note, AppNotifications &notifications,
                                AppState &appState);
    static void toggleAssistantPanel(AppState &appState);
    static void presentExportSheet(AppState &appState);
};
