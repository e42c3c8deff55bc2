#pragma once

#include <QList>
#include <QString>
#include <QUuid>

// A node of a tag tree: the last level of a tag path as its name, the whole
// path ("project/alpha/notes") and the next level down.
struct Tag
{
    QUuid id;
    QString name;
    QString fullPath;
    QList<Tag> children;

    Tag() = default;
    // A node with a fresh random identifier. An empty full path is replaced
    // by the name.
    Tag(QString name, QString fullPath, QList<Tag> children = {});
    // A node with the given identifier (a stored tag's, or pathId()).
    Tag(QUuid id, QString name, QString fullPath, QList<Tag> children = {});

    // The identifier derived from a tag path alone (a name-based UUID), so
    // that the node of a path keeps its identity from one build of the tree
    // to the next.
    static QUuid pathId(const QString &fullPath);

    friend bool operator==(const Tag &a, const Tag &b)
    {
        return a.id == b.id && a.name == b.name && a.fullPath == b.fullPath &&
            a.children == b.children;
    }
    friend bool operator!=(const Tag &a, const Tag &b) { return !(a == b); }
};

size_t qHash(const Tag &tag, size_t seed = 0) noexcept;
