#pragma once

#include "Library/TagTreeDiff.h"
#include "Store/Model/Tag.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <vector>

class QTreeWidgetItem;

// The rows under the sidebar's tags heading. A new tag tree that differs
// from the shown one by a few tags (a save adds, removes or renames one or
// two) changes only those rows, at once: every other row stays as it is,
// unfolded or folded, current or not. A larger change is made into new
// rows a slice at a time, one slice per turn of the event loop and apart
// from the shown tree, so that a tree of many thousands of tags never holds
// the window for long; the new rows then take the old ones' place in one
// turn. Rows taken out are taken apart a slice per turn afterwards. Until
// the new rows are in, the old ones stay as they were. Rows the user
// unfolded come back unfolded (by tag path), nested ones too.
class SidebarTagRows : public QObject
{
    Q_OBJECT
public:
    explicit SidebarTagRows(QTreeWidgetItem *group, QObject *parent = nullptr);
    ~SidebarTagRows() override;

    // Makes the rows at once (the first rows of a new sidebar).
    void showNow(const QList<Tag> &tree);
    // Changes the rows of the tags that changed at once, or makes the rows
    // in later turns; a newer tree replaces one still being made.
    void show(const QList<Tag> &tree);
    // The same with what changed from `before` to `tree`, found elsewhere
    // (comparing a tree of many thousands of tags takes a while): used when
    // the rows show `before` itself (the same list, not an equal one),
    // found again here otherwise.
    void show(const QList<Tag> &tree, const QList<Tag> &before, const TagTreeDiff &diff);
    // Whether rows are still being made or taken apart.
    bool isBusy() const { return m_turns.isActive(); }
    // How many rows are made or taken apart in one turn.
    void setSliceSize(int rows) { m_sliceSize = rows; }
    // How many tags may come or go for the rows to change in place (their
    // rows made no more than a slice); a larger change makes every row anew.
    void setInPlaceLimit(int tags) { m_inPlaceLimit = tags; }

    void rememberUnfolding(const QString &path, bool unfolded);

signals:
    // The rows of a new tree are in place: every row is new.
    void replaced();
    // Some rows changed in place; the others are the rows they were.
    void changedInPlace();

private:
    // One level of the tree being made: its tags, the next one to make, the
    // row they go under (none for the top level) and the rows made so far.
    struct Level
    {
        const QList<Tag> *tags;
        qsizetype next = 0;
        QTreeWidgetItem *parent = nullptr;
        QList<QTreeWidgetItem *> rows;
    };

    void startMaking(const QList<Tag> &tree);
    void runTurn();
    void makeRows(qsizetype budget);
    void putInPlace();
    void takeApart(qsizetype budget);
    void dropUnfinished();
    QTreeWidgetItem *makeRow(const Tag &tag);
    void showChanged(const QList<Tag> &tree, const TagTreeDiff &diff);
    void changeInPlace(const QList<Tag> &tree, const TagTreeDiff &diff);
    void change(QTreeWidgetItem *parent, const QList<Tag> &tags, const TagTreeDiff::Level &level);
    QTreeWidgetItem *makeSubtree(const Tag &tag);
    void unfoldAsLeft(QTreeWidgetItem *row);

    QTreeWidgetItem *m_group;
    QSet<QString> m_unfolded;
    QTimer m_turns;
    int m_sliceSize = 2000;
    int m_inPlaceLimit = 256;
    // The tree the rows in place show; empty while new rows are made.
    QList<Tag> m_shown;
    // The tree being made and how far it got; `m_made` holds the top rows
    // once every row is made.
    QList<Tag> m_tree;
    std::vector<Level> m_levels;
    bool m_making = false;
    QList<QTreeWidgetItem *> m_made;
    // Rows with children among those made: only they can be unfolded.
    QList<QTreeWidgetItem *> m_parents;
    // Rows out of the tree, still to be taken apart.
    QList<QTreeWidgetItem *> m_leftOver;
};
