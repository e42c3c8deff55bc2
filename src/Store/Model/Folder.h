#pragma once

#include <QList>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>

// A node of the folder tree, a snapshot taken when the tree was loaded.
struct Folder
{
    QUuid id;
    QString name;
    // Position among its siblings; smaller first.
    std::int64_t sortOrder = 0;
    // Absent for a root folder.
    std::optional<QUuid> parentID;
    // The subfolders, ascending by sortOrder.
    QList<Folder> children;
    // Notes directly in this folder (not in its subfolders) that are neither
    // trashed nor archived.
    std::int64_t noteCount = 0;

    // All six fields, children recursively.
    friend bool operator==(const Folder &a, const Folder &b)
    {
        return a.id == b.id && a.name == b.name && a.sortOrder == b.sortOrder &&
            a.parentID == b.parentID && a.children == b.children && a.noteCount == b.noteCount;
    }
    friend bool operator!=(const Folder &a, const Folder &b) { return !(a == b); }
};

size_t qHash(const Folder &folder, size_t seed = 0) noexcept;
