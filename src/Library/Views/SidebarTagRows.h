#pragma once

#include "Store/Model/Tag.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <vector>

class QTreeWidgetItem;

// The rows under the sidebar's tags heading. A new tag tree is made into
// rows a slice at a time, one slice per turn of the event loop and apart
// from the shown tree, so that a tree of many thousands of tags never holds
// the window for long; the new rows then take the old ones' place in one
// turn, and the old rows are taken apart a slice per turn afterwards. Until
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
    // Makes the rows in later turns; a newer tree replaces one still being
    // made.
    void show(const QList<Tag> &tree);
    // Whether rows are still being made or taken apart.
    bool isBusy() const { return m_turns.isActive(); }
    // How many rows are made or taken apart in one turn.
    void setSliceSize(int rows) { m_sliceSize = rows; }

    void rememberUnfolding(const QString &path, bool unfolded);

signals:
    // The rows of a new tree are in place.
    void replaced();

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

    void runTurn();
    void makeRows(qsizetype budget);
    void putInPlace();
    void takeApart(qsizetype budget);
    void dropUnfinished();
    QTreeWidgetItem *makeRow(const Tag &tag);

    QTreeWidgetItem *m_group;
    QSet<QString> m_unfolded;
    QTimer m_turns;
    int m_sliceSize = 2000;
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
