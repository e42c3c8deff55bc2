#pragma once

#include "Store/Model/Entities/TagEntity.h"
#include "Store/Model/Tag.h"

#include <QHash>
#include <QList>
#include <QUuid>

class SqliteConnection;

// Turns stored tags into values, each with its whole stored subtree, the
// children of every level sorted by name. Reads the subtrees below the
// given tags in one query and builds every tag once, however many notes or
// parents carry it, so a chain of nested tags costs its length, not its
// square.
class TagValueLoader
{
public:
    TagValueLoader(SqliteConnection &db, const QList<QUuid> &tagIDs);

    // The value of a tag given to the constructor or below one; a tag the
    // store does not hold reads as an empty value with its id.
    Tag value(const QUuid &id);

private:
    QHash<QUuid, TagEntity> m_rows;
    QHash<QUuid, QList<QUuid>> m_children;
    QHash<QUuid, Tag> m_values;
};
