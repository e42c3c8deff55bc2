#include "Base/Views/YieldingWidth.h"

#include "Base/Views/SplitterSharing.h"

#include <QList>
#include <QSplitter>
#include <QSplitterHandle>
#include <QWidget>

#include <algorithm>
#include <map>

YieldingWidth::YieldingWidth(QWidget *pane, int minimum, int floor, int tier, int foldTier)
    : QObject(pane)
    , m_pane(pane)
    , m_minimum(minimum)
    , m_floor(std::min(floor, minimum))
    , m_tier(tier)
    , m_foldTier(foldTier)
{
    pane->setMinimumWidth(minimum);
}

void YieldingWidth::setLimits(int minimum, int floor)
{
    if (minimum == m_minimum && std::min(floor, minimum) == m_floor)
        return;
    m_minimum = minimum;
    m_floor = std::min(floor, minimum);
    // The window gives way again from the new minimum.
    m_pane->setMinimumWidth(minimum);
}

int YieldingWidth::contentsMinimum() const
{
    // A pane laid out by a layout asks for what its rows need side by
    // side; a widget without one (a text view, a label) asks for nothing
    // it cannot do without.
    return m_pane->layout() ? std::max(m_pane->minimumSizeHint().width(), 0) : 0;
}

int YieldingWidth::minimumNow() const
{
    return std::max(m_minimum, contentsMinimum());
}

int YieldingWidth::floorNow() const
{
    return std::max(m_floor, contentsMinimum());
}

int YieldingWidth::foldedWidth() const
{
    // Hidden, the pane takes its splitter handle with it.
    int handle = 0;
    if (auto *splitter = qobject_cast<QSplitter *>(m_pane->parentWidget());
        splitter && splitter->count() > 1) {
        const int index = splitter->indexOf(m_pane);
        if (QSplitterHandle *bar = splitter->handle(index)) {
            handle = splitter->orientation() == Qt::Horizontal ? bar->sizeHint().width()
                                                               : bar->sizeHint().height();
        }
    }
    return minimumNow() + handle;
}

int YieldingWidth::given() const
{
    return m_folded ? foldedWidth() : std::max(minimumNow() - m_pane->minimumWidth(), 0);
}

void YieldingWidth::setFolded(bool folded)
{
    m_folded = folded;
    m_pane->setVisible(!folded);
}

bool YieldingWidth::fit(QWidget *window, int needed, int room)
{
    // The panes shown, and those folded away whose place is shown.
    QList<YieldingWidth *> panes;
    for (YieldingWidth *pane : window->findChildren<YieldingWidth *>()) {
        QWidget *place = pane->m_folded ? pane->m_pane->parentWidget() : pane->m_pane;
        if (place && (place == window || place->isVisibleTo(window)))
            panes.append(pane);
    }
    // What the columns would need with every pane at its full minimum, and
    // so what the panes must give for them to fit.
    int given = 0;
    for (const YieldingWidth *pane : std::as_const(panes))
        given += pane->given();
    const int excess = given + needed - room;

    // First who folds: a pane folds once every pane of an earlier tier (and
    // every yielding one of its own) has given all it can and the columns
    // still need more. The panes that stay then give only what is left.
    struct Turn
    {
        int tier;
        bool fold;
        int room;
        YieldingWidth *pane;
    };
    QList<Turn> turns;
    for (YieldingWidth *pane : std::as_const(panes)) {
        const int yields = pane->minimumNow() - pane->floorNow();
        turns.append({pane->m_tier, false, yields, pane});
        if (pane->m_foldTier != neverFolds)
            turns.append({pane->m_foldTier, true, pane->foldedWidth() - yields, pane});
    }
    std::stable_sort(turns.begin(), turns.end(), [](const Turn &a, const Turn &b) {
        return a.tier != b.tier ? a.tier < b.tier : !a.fold && b.fold;
    });
    bool changed = false;
    int givenBefore = 0;
    int left = std::max(excess, 0);
    for (const Turn &turn : std::as_const(turns)) {
        if (turn.fold) {
            const bool fold = excess > givenBefore;
            if (fold != turn.pane->m_folded) {
                turn.pane->setFolded(fold);
                changed = true;
            }
            if (fold)
                left -= turn.pane->foldedWidth();
        }
        givenBefore += turn.room;
    }

    QList<YieldingWidth *> yielding;
    QList<int> minimums;
    QList<int> floors;
    std::map<int, QList<int>> tiers;
    int mostGiven = 0;
    for (YieldingWidth *pane : std::as_const(panes)) {
        if (pane->m_folded)
            continue;
        tiers[pane->m_tier].append(int(yielding.size()));
        yielding.append(pane);
        minimums.append(pane->minimumNow());
        floors.append(pane->floorNow());
        mostGiven += pane->minimumNow() - pane->floorNow();
    }
    // Giving one pixel more narrows the columns by one pixel at most (less
    // where a pane is not what holds its column open): the columns never
    // end up wider than the room by giving too little, nor is more given
    // than they need.
    int amount = -std::clamp(left, 0, mostGiven);
    for (const auto &[tier, members] : tiers)
        SplitterSharing::share(minimums, members, floors, amount);

    for (int i = 0; i < yielding.size(); ++i) {
        QWidget *pane = yielding[i]->m_pane;
        if (pane->minimumWidth() == minimums[i])
            continue;
        pane->setMinimumWidth(minimums[i]);
        changed = true;
    }
    if (changed) {
        // Layouts keep their panes' measures until told: told now, the
        // window's layout reads the new minimums at once, so the next
        // measure counts what was given just once.
        for (YieldingWidth *pane : std::as_const(panes)) {
            for (QWidget *above = pane->m_pane->parentWidget(); above && above != window;
                 above = above->parentWidget())
                above->updateGeometry();
        }
    }
    return changed;
}
