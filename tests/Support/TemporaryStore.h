#pragma once

#include "Store/Model/Entities/NoteEntity.h"
#include "Store/Model/Schema/PersistenceController.h"
#include "Store/Sqlite/SqliteConnection.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QUuid>

#include <memory>

// A fresh, empty notes store in a temporary folder, removed with the object.
// Header-only so that it links wherever the store library does.
class TemporaryStore
{
public:
    TemporaryStore()
        : m_controller(std::make_unique<PersistenceController>(
              m_dir.filePath(QStringLiteral("qelFolian.sqlite"))))
    {
    }

    PersistenceController &controller() { return *m_controller; }
    SqliteConnection &db() { return m_controller->viewContext(); }
    QString path() const { return m_controller->storePath(); }
    QString folder() const { return m_dir.path(); }

    // A note row as the program creates one, with the given title and
    // content; change fields before passing it to insert().
    static NoteEntity newNote(const QString &title, const QString &content = QString())
    {
        NoteEntity note;
        note.id = QUuid::createUuid();
        note.title = title;
        note.content = content;
        note.createdAt =
            QDateTime::fromMSecsSinceEpoch(QDateTime::currentMSecsSinceEpoch(), Qt::UTC);
        note.modifiedAt = note.createdAt;
        return note;
    }

    NoteEntity insertNote(const QString &title, const QString &content = QString())
    {
        NoteEntity note = newNote(title, content);
        note.insert(db());
        return note;
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<PersistenceController> m_controller;
};
