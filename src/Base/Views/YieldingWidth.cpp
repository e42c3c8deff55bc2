#include "Base/Views/YieldingWidth.h"

#include "Base/Views/SplitterSharing.h"

#include <QList>
#include <QWidget>

#include <algorithm>
#include <map>

YieldingWidth::YieldingWidth(QWidget *pane, int minimum, int floor, int tier)
    : QObject(pane)
    , m_pane(pane)
    , m_minimum(minimum)
    , m_floor(std::min(floor, minimum))
    , m_tier(tier)
{
    pane->setMinimumWidth(minimum);
}

bool YieldingWidth::fit(QWidget *window, int needed, int room)
{
    QList<const YieldingWidth *> panes;
    for (const YieldingWidth *pane : window->findChildren<YieldingWidth *>()) {
        if (pane->m_pane->isVisibleTo(window))
            panes.append(pane);
    }
    // What the shown panes give now, and what they can give at most.
    int given = 0;
    int mostGiven = 0;
    QList<int> minimums;
    QList<int> floors;
    std::map<int, QList<int>> tiers;
    for (int i = 0; i < panes.size(); ++i) {
        const YieldingWidth *pane = panes[i];
        given += std::max(pane->m_minimum - pane->m_pane->minimumWidth(), 0);
        mostGiven += pane->m_minimum - pane->m_floor;
        minimums.append(pane->m_minimum);
        floors.append(pane->m_floor);
        tiers[pane->m_tier].append(i);
    }
    // Giving one pixel more narrows the columns by one pixel at most (less
    // where a pane is not what holds its column open): the columns never
    // end up wider than the room by giving too little, nor is more given
    // than they need.
    int amount = -std::clamp(given + needed - room, 0, mostGiven);
    for (const auto &[tier, members] : tiers)
        SplitterSharing::share(minimums, members, floors, amount);

    bool changed = false;
    for (int i = 0; i < panes.size(); ++i) {
        QWidget *pane = panes[i]->m_pane;
        if (pane->minimumWidth() == minimums[i])
            continue;
        pane->setMinimumWidth(minimums[i]);
        changed = true;
        // Layouts keep their panes' measures until told: told now, the
        // window's layout reads the new minimums at once, so the next
        // measure counts what was given just once.
        for (QWidget *above = pane->parentWidget(); above && above != window;
             above = above->parentWidget())
            above->updateGeometry();
    }
    return changed;
}
