#include "Library/Views/SidebarTagRows.h"

#include "Library/Views/SidebarRows.h"

#include <QSignalBlocker>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <limits>

using namespace SidebarRows;

SidebarTagRows::SidebarTagRows(QTreeWidgetItem *group, QObject *parent)
    : QObject(parent)
    , m_group(group)
{
    // A timer's turn, unlike a posted call's, comes after the input and
    // timers already due.
    m_turns.setInterval(0);
    connect(&m_turns, &QTimer::timeout, this, &SidebarTagRows::runTurn);
}

SidebarTagRows::~SidebarTagRows()
{
    dropUnfinished();
    qDeleteAll(m_leftOver);
}

void SidebarTagRows::showNow(const QList<Tag> &tree)
{
    startMaking(tree);
    makeRows(std::numeric_limits<qsizetype>::max());
    putInPlace();
}

void SidebarTagRows::show(const QList<Tag> &tree)
{
    if (m_making)
        startMaking(tree);
    else
        showChanged(tree, TagTreeDiff::between(m_shown, tree));
}

void SidebarTagRows::show(const QList<Tag> &tree, const QList<Tag> &before,
                          const TagTreeDiff &diff)
{
    if (m_making || !m_shown.isSharedWith(before))
        show(tree);
    else
        showChanged(tree, diff);
}

void SidebarTagRows::showChanged(const QList<Tag> &tree, const TagTreeDiff &diff)
{
    if (diff.edits <= m_inPlaceLimit && diff.rowsMade <= m_sliceSize)
        changeInPlace(tree, diff);
    else
        startMaking(tree);
}

void SidebarTagRows::startMaking(const QList<Tag> &tree)
{
    dropUnfinished();
    // Let go at once: the tree's owner frees its old trees off this thread.
    m_shown = {};
    m_tree = tree;
    m_levels.push_back({&m_tree, 0, nullptr, {}});
    m_making = true;
    m_turns.start();
}

void SidebarTagRows::rememberUnfolding(const QString &path, bool unfolded)
{
    if (unfolded)
        m_unfolded.insert(path);
    else
        m_unfolded.remove(path);
}

void SidebarTagRows::runTurn()
{
    // The new rows first, then putting them in place in a turn of its own,
    // then taking the old ones apart.
    if (m_making && !m_levels.empty())
        makeRows(m_sliceSize);
    else if (m_making)
        putInPlace();
    else
        takeApart(m_sliceSize);
    if (!m_making && m_leftOver.isEmpty())
        m_turns.stop();
}

QTreeWidgetItem *SidebarTagRows::makeRow(const Tag &tag)
{
    // Made apart from the tree: each row put into a shown tree makes the
    // view take stock of every row, so a note of many tags would hold the
    // window for minutes.
    auto *item = new QTreeWidgetItem;
    item->setData(0, KindRole, int(RowKind::tag));
    item->setData(0, TagNameRole, tag.name);
    item->setData(0, TagPathRole, tag.fullPath);
    item->setData(0, IconRole, QStringLiteral("tag"));
    item->setText(0, QLatin1Char('#') + tag.name);
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

void SidebarTagRows::makeRows(qsizetype budget)
{
    while (!m_levels.empty() && budget > 0) {
        Level &level = m_levels.back();
        if (level.next == level.tags->size()) {
            // A level is done: its rows join their parent row, which is not
            // in the tree yet.
            Level done = std::move(level);
            m_levels.pop_back();
            if (done.parent)
                done.parent->addChildren(done.rows);
            else
                m_made = std::move(done.rows);
            continue;
        }
        const Tag &tag = level.tags->at(level.next++);
        QTreeWidgetItem *row = makeRow(tag);
        level.rows.append(row);
        --budget;
        if (!tag.children.isEmpty()) {
            m_parents.append(row);
            Level below{&tag.children, 0, row, {}};
            below.rows.reserve(tag.children.size());
            m_levels.push_back(std::move(below));
        }
    }
}

void SidebarTagRows::putInPlace()
{
    m_making = false;
    QTreeWidget *tree = m_group->treeWidget();
    // Taken out before they are taken apart: a row deleted in the tree
    // would tell of its folding and forget the user's.
    const QSignalBlocker blocker(tree);
    m_leftOver += m_group->takeChildren();
    m_group->addChildren(std::exchange(m_made, {}));
    // Folded at first; as the user left it after a reload. Only a row in
    // the tree can be unfolded.
    for (QTreeWidgetItem *row : std::exchange(m_parents, {})) {
        if (m_unfolded.contains(row->data(0, TagPathRole).toString()))
            row->setExpanded(true);
    }
    m_shown = std::exchange(m_tree, {});
    // The group is there only while there are tags.
    m_group->setHidden(m_group->childCount() == 0);
    m_group->setExpanded(true);
    emit replaced();
}

void SidebarTagRows::changeInPlace(const QList<Tag> &tree, const TagTreeDiff &diff)
{
    // Held from here on, so that the shown tree's owner, which hands its
    // old trees to another thread to be freed, holds their last copy.
    m_shown = tree;
    if (diff.isEmpty())
        return;
    QTreeWidget *view = m_group->treeWidget();
    // Rows taken out would tell of their folding and forget the user's.
    const QSignalBlocker blocker(view);
    change(m_group, m_shown, diff.top);
    m_group->setHidden(m_group->childCount() == 0);
    m_group->setExpanded(true);
    if (!m_leftOver.isEmpty())
        m_turns.start();
    emit changedInPlace();
}

void SidebarTagRows::change(QTreeWidgetItem *parent, const QList<Tag> &tags,
                            const TagTreeDiff::Level &level)
{
    // The levels below first, while the kept rows stand at their old
    // places; then the rows gone, from the last, and the rows come, from
    // the first, each at its new place.
    for (const TagTreeDiff::Level &below : level.below) {
        if (QTreeWidgetItem *row = parent->child(int(below.oldPosition)))
            change(row, tags.at(below.newPosition).children, below);
    }
    for (auto gone = level.gone.crbegin(); gone != level.gone.crend(); ++gone) {
        if (QTreeWidgetItem *row = parent->takeChild(int(*gone)))
            m_leftOver.append(row);
    }
    for (qsizetype come : level.come) {
        QTreeWidgetItem *row = makeSubtree(tags.at(come));
        parent->insertChild(int(come), row);
        unfoldAsLeft(row);
    }
    // A row that gained its first children unfolds as the user left it.
    if (parent != m_group && !level.come.isEmpty() &&
        m_unfolded.contains(parent->data(0, TagPathRole).toString()))
        parent->setExpanded(true);
}

QTreeWidgetItem *SidebarTagRows::makeSubtree(const Tag &tag)
{
    QTreeWidgetItem *row = makeRow(tag);
    QList<QTreeWidgetItem *> children;
    children.reserve(tag.children.size());
    for (const Tag &child : tag.children)
        children.append(makeSubtree(child));
    row->addChildren(children);
    return row;
}

void SidebarTagRows::unfoldAsLeft(QTreeWidgetItem *row)
{
    if (row->childCount() == 0)
        return;
    if (m_unfolded.contains(row->data(0, TagPathRole).toString()))
        row->setExpanded(true);
    for (int i = 0; i < row->childCount(); ++i)
        unfoldAsLeft(row->child(i));
}

void SidebarTagRows::takeApart(qsizetype budget)
{
    // A row is deleted once its children are out of it, so that a row with
    // many thousands of children is taken apart over several turns too.
    while (!m_leftOver.isEmpty() && budget-- > 0) {
        QTreeWidgetItem *row = m_leftOver.takeLast();
        m_leftOver += row->takeChildren();
        delete row;
    }
}

void SidebarTagRows::dropUnfinished()
{
    // Rows made for a tree that will not be shown: the finished top rows,
    // or each level's rows so far (finished deeper levels are in their
    // parent rows already).
    m_leftOver += std::exchange(m_made, {});
    for (Level &level : m_levels)
        m_leftOver += level.rows;
    m_levels.clear();
    m_parents.clear();
    m_making = false;
}
