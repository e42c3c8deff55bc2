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
    show(tree);
    makeRows(std::numeric_limits<qsizetype>::max());
    putInPlace();
}

void SidebarTagRows::show(const QList<Tag> &tree)
{
    dropUnfinished();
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
    m_tree = {};
    // The group is there only while there are tags.
    m_group->setHidden(m_group->childCount() == 0);
    m_group->setExpanded(true);
    emit replaced();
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
