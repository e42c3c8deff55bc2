#include "Store/Text/TagTree.h"

#include "Store/Text/StringOrder.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace {

// The tree while it is built: nodes in one array, each finding a child by
// its name through a hash, so a level of many thousands of tags costs no
// more per tag than a level of a few. Children are sorted once, at the end.
struct Node
{
    QString name;
    QString fullPath;
    QString key;
    std::vector<qsizetype> children;
    QHash<QString, qsizetype> childByName;
};

class Builder
{
public:
    Builder() { m_nodes.push_back({}); }

    void add(const QStringList &pieces)
    {
        qsizetype node = 0;
        QString path;
        for (const QString &name : pieces) {
            path = path.isEmpty() ? name : path + u'/' + name;
            const auto found = m_nodes[size_t(node)].childByName.constFind(name);
            if (found != m_nodes[size_t(node)].childByName.cend()) {
                node = *found;
                continue;
            }
            const qsizetype child = qsizetype(m_nodes.size());
            m_nodes.push_back({name, path, StringOrder::key(name), {}, {}});
            m_nodes[size_t(node)].childByName.insert(name, child);
            m_nodes[size_t(node)].children.push_back(child);
            node = child;
        }
    }

    QList<Tag> roots() { return childrenOf(0); }

private:
    QList<Tag> childrenOf(qsizetype node)
    {
        std::vector<qsizetype> order = m_nodes[size_t(node)].children;
        std::stable_sort(order.begin(), order.end(), [this](qsizetype a, qsizetype b) {
            return StringOrder::compareKeys(m_nodes[size_t(a)].key, m_nodes[size_t(b)].key) < 0;
        });
        QList<Tag> tags;
        tags.reserve(qsizetype(order.size()));
        for (qsizetype child : order) {
            const Node &n = m_nodes[size_t(child)];
            tags.append(Tag(Tag::pathId(n.fullPath), n.name, n.fullPath, childrenOf(child)));
        }
        return tags;
    }

    std::vector<Node> m_nodes;
};

} // namespace

namespace TagTree {

QList<Tag> buildTagTree(const QStringList &paths)
{
    QStringList sorted = paths;
    StringOrder::sort(sorted);

    Builder builder;
    for (const QString &path : std::as_const(sorted)) {
        const QStringList pieces = path.split(u'/', Qt::SkipEmptyParts);
        if (!pieces.isEmpty())
            builder.add(pieces);
    }
    return builder.roots();
}

} // namespace TagTree
