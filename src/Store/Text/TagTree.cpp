#include "Store/Text/TagTree.h"

#include "Store/Text/StringOrder.h"

#include <QHash>

#include <algorithm>

namespace {

Tag makeNode(const QString &name, const QString &fullPath)
{
    return Tag(Tag::pathId(fullPath), name, fullPath);
}

void sortByName(QList<Tag> &tags)
{
    std::stable_sort(tags.begin(), tags.end(),
                     [](const Tag &a, const Tag &b) { return StringOrder::less(a.name, b.name); });
}

// Adds the levels pieces[from..] below node, whose path is parentPath.
void insertPath(const QStringList &pieces, qsizetype from, const QString &parentPath, Tag &node)
{
    if (from >= pieces.size())
        return;
    const QString &name = pieces.at(from);
    const QString path = parentPath + u'/' + name;

    for (Tag &child : node.children) {
        if (child.name == name) {
            insertPath(pieces, from + 1, path, child);
            return;
        }
    }
    Tag child = makeNode(name, path);
    insertPath(pieces, from + 1, path, child);
    node.children.append(std::move(child));
    sortByName(node.children);
}

} // namespace

namespace TagTree {

QList<Tag> buildTagTree(const QStringList &paths)
{
    QStringList sorted = paths;
    StringOrder::sort(sorted);

    QHash<QString, Tag> roots;
    for (const QString &path : std::as_const(sorted)) {
        const QStringList pieces = path.split(u'/', Qt::SkipEmptyParts);
        if (pieces.isEmpty())
            continue;
        const QString &rootName = pieces.first();
        auto it = roots.find(rootName);
        if (it == roots.end())
            it = roots.insert(rootName, makeNode(rootName, rootName));
        insertPath(pieces, 1, rootName, it.value());
    }

    QList<Tag> result = roots.values();
    sortByName(result);
    return result;
}

} // namespace TagTree
