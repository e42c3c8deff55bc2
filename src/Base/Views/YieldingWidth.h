#pragma once

#include <QObject>

class QWidget;

// A pane's minimum width that gives way when its window cannot hold every
// column at its minimum (a small screen, a large scale factor). The window
// lowers the shown yielding panes' minimums towards their floors, tier by
// tier (a tier's panes evenly, down to their floors, before the next tier
// gives any), and raises them again as room comes back. It lives with the
// pane it belongs to.
class YieldingWidth : public QObject
{
    Q_OBJECT
public:
    // Gives the pane its minimum width `minimum`, which may yield down to
    // `floor`; lower tiers yield first.
    YieldingWidth(QWidget *pane, int minimum, int floor, int tier);

    int minimum() const { return m_minimum; }
    int floor() const { return m_floor; }
    int tier() const { return m_tier; }

    // The columns of `window`, `needed` wide at their present minimums,
    // made to need no more than `room` where the yielding panes shown can
    // give that much, and no less than they must. Returns whether a
    // minimum changed; the layouts above a changed pane then measure it
    // anew at once.
    static bool fit(QWidget *window, int needed, int room);

private:
    QWidget *m_pane;
    int m_minimum;
    int m_floor;
    int m_tier;
};
