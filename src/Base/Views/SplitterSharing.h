#pragma once

#include <QList>
#include <QObject>

class QSplitter;

// How a splitter's panes share a change of its width. Space given back when
// it narrows is taken tier by tier (the first tier's panes down to their
// minimum widths before the next tier gives any), shared evenly inside a
// tier; space gained when it widens goes to the growing panes, shared
// evenly. A pane the user drags keeps the width dragged to until the
// splitter's own width changes.
class SplitterSharing : public QObject
{
    Q_OBJECT
public:
    SplitterSharing(QSplitter *splitter, QList<QList<int>> shrinkTiers, QList<int> growing);

    // Splits `amount` among `panes` as evenly as their limits allow; what
    // cannot be placed stays in `amount`.
    static void share(QList<int> &sizes, const QList<int> &panes, const QList<int> &limits,
                      int &amount);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QSplitter *m_splitter;
    QList<QList<int>> m_shrinkTiers;
    QList<int> m_growing;
};
