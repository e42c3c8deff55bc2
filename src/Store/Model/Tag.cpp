/*
 * Builds tag tree nodes, derives stable identifiers from tag paths and hashes a node together with
 * its whole subtree.
 */
#include "Store/Model/Tag.h"

#include <QHashFunctions>

#include <utility>

namespace {

// Namespace of the path-derived tag identifiers; fixed forever, since
// changing it would change every identifier.
const QUuid tagPathNamespace(QStringLiteral("{5c0c2f6e-8d0b-4b8e-9a7e-3f1d6c2a9b41}"));

} // namespace

Tag::Tag(QString name_, QString fullPath_, QList<Tag> children_)
    : Tag(QUuid::createUuid(), std::move(name_), std::move(fullPath_), std::move(children_))
{
}

// The fullPath initialiser reads the member `name`, already set because members initialise in
// declaration order and name is declared before fullPath.
Tag::Tag(QUuid id_, QString name_, QString fullPath_, QList<Tag> children_)
    : id(id_)
    , name(std::move(name_))
    , fullPath(fullPath_.isEmpty() ? name : std::move(fullPath_))
    , children(std::move(children_))
{
}

QUuid Tag::pathId(const QString &fullPath)
{
    // A version 5 UUID hashes the namespace with the path, so a given path such as "a/b" yields
    // the same id on every run.
    return QUuid::createUuidV5(tagPathNamespace, fullPath);
}

size_t qHash(const Tag &tag, size_t seed) noexcept
{
    seed = qHash(tag.id, seed);
    seed = qHash(tag.name, seed);
    seed = qHash(tag.fullPath, seed);
    // The child count goes in before the children, so the hash covers the tree's shape, then each
    // child recurses through its own subtree.
    seed = qHash(tag.children.size(), seed);
    for (const Tag &child : tag.children)
        seed = qHash(child, seed);
    return seed;
}
