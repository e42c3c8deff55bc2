#pragma once

#include "Store/Model/SyncStatus.h"
#include "Store/Model/Tag.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>

// The value form of a stored note: what every view, view model, exporter and
// the assistant work on. Changes reach the store only through the note
// repository.
struct Note
{
    QUuid id;
    QString title;
    QString content;
    QDateTime createdAt;
    QDateTime modifiedAt;
    bool isPinned = false;
    bool isArchived = false;
    bool isTrashed = false;
    std::optional<QDateTime> trashedAt;
    std::int64_t wordCount = 0;
    // The tags linked to the note in the store, in the store's order.
    QList<Tag> tags;
    SyncStatus syncStatus = SyncStatus::pending;
    // The folders that hold the note, in the store's order.
    QList<QUuid> folderIDs;
    // The Markdown file on disk the note tracks, with its bookmark.
    std::optional<QString> sourceFilePath;
    std::optional<QByteArray> bookmarkData;

    // Whether the note tracks a file: both the path and its bookmark are
    // stored (an imported note keeps its path alone).
    bool tracksFile() const { return sourceFilePath.has_value() && bookmarkData.has_value(); }

    // Every field, in order; lists element by element, dates exactly, absent
    // values equal only to absent ones.
    friend bool operator==(const Note &a, const Note &b);
    friend bool operator!=(const Note &a, const Note &b) { return !(a == b); }
};

size_t qHash(const Note &note, size_t seed = 0) noexcept;
