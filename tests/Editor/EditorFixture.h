#pragma once

#include "Base/Settings.h"
#include "Editor/EditorViewModel.h"
#include "Rendering/ThemeManager.h"
#include "State/AppNotifications.h"
#include "Store/Bookmarks/BookmarkManager.h"
#include "Store/Model/Repositories/NoteRepository.h"
#include "Store/Sqlite/SqliteStatement.h"
#include "Support/NoteSaverProbe.h"
#include "Support/NoteWriteQueueProbe.h"
#include "Support/TemporaryStore.h"

#include <QSignalSpy>
#include <QTemporaryDir>

// Ends the pause after typing now, as its timer would (the preview
// rendered, the text saved), and waits until the store has the save: a
// test's wait, which the program never makes.
inline void saveTypingNow(EditorViewModel &model)
{
    if (model.hasPendingEdit())
        model.renderPreview();
    model.saveBeforeLeaving();
    NoteWriteQueueProbe::finish(NoteSaverProbe::writes(model.saver()));
}

// An editor model over a real temporary store, its own settings file and
// themes folder, with a spy on noteDidUpdate. Save dates come from a clock
// the test moves.
struct EditorFixture
{
    QTemporaryDir dir;
    TemporaryStore store;
    Settings settings{dir.filePath(QStringLiteral("settings.ini"))};
    ThemeManager themes{dir.filePath(QStringLiteral("Themes")), settings, [] { return false; }};
    AppNotifications notifications;
    EditorViewModel model{themes, settings, notifications, store.db()};
    QSignalSpy updates{&notifications, &AppNotifications::noteDidUpdate};
    QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);

    EditorFixture()
    {
        model.setClock([this] { return now; });
    }

    Note insertNote(const QString &content, const QString &title = QStringLiteral("t"))
    {
        const NoteEntity entity = store.insertNote(title, content);
        return *NoteRepository(store.db()).fetchByID(entity.id);
    }

    // A stored note that tracks the file at `path` (its text is the file's).
    Note insertTrackedNote(const QString &path)
    {
        Note note = insertNote(QString());
        note.sourceFilePath = path;
        note.bookmarkData = BookmarkManager::makeBookmarkData(path);
        NoteRepository(store.db()).update(note);
        return note;
    }

    // The note as stored once the saves made so far have landed (the model
    // stores them off this thread).
    Note stored(const QUuid &id)
    {
        NoteWriteQueueProbe::finish(NoteSaverProbe::writes(model.saver()));
        return *NoteRepository(store.db()).fetchByID(id);
    }

    int count(const QString &table)
    {
        SqliteStatement statement =
            store.db().prepare(QStringLiteral("SELECT COUNT(*) FROM ") + table);
        statement.step();
        return int(statement.columnInt64(0));
    }

    Note lastUpdate() const { return updates.last().at(0).value<Note>(); }
};
