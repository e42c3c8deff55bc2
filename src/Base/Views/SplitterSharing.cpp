/*
 * An event filter that, on each resize of a splitter along its orientation, divides the change
 * among chosen panes before the splitter lays them out. Shrinking walks the tiers in order, and
 * each tier gives space down to its panes' minimums through share(). Growth goes to the growing
 * panes, up to their maximums. When the whole change has been placed, the new sizes are set;
 * otherwise the splitter's own sharing handles the entire resize. Pane numbers are indices into
 * the splitter's widget order.
 */
#include "Base/Views/SplitterSharing.h"

#include <QResizeEvent>
#include <QSplitter>

#include <algorithm>
#include <numeric>

SplitterSharing::SplitterSharing(QSplitter *splitter, QList<QList<int>> shrinkTiers,
                                 QList<int> growing)
    : QObject(splitter)
    , m_splitter(splitter)
    , m_shrinkTiers(std::move(shrinkTiers))
    , m_growing(std::move(growing))
{
    // The sharing object is parented to the splitter, so it is destroyed along with it.
    splitter->installEventFilter(this);
}

void SplitterSharing::share(QList<int> &sizes, const QList<int> &panes, const QList<int> &limits,
                            int &amount)
{
    // `amount` > 0 grows the panes up to their limits, < 0 shrinks them
    // down to theirs.
    QList<int> open;
    // Only panes with room left in the direction of the amount take part.
    for (int pane : panes) {
        if (amount > 0 ? sizes[pane] < limits[pane] : sizes[pane] > limits[pane])
            open.append(pane);
    }
    while (amount != 0 && !open.isEmpty()) {
        const int count = int(open.size());
        // Integer division truncates toward zero, so a negative amount gives a negative or zero
        // each and remainder: -7 over 3 panes gives each -2 and remainder -1.
        const int each = amount / count;
        int remainder = amount % count;
        bool somePaneFull = false;
        QList<int> stillOpen;
        for (int pane : std::as_const(open)) {
            int step = each;
            // The remainder is handed out one unit at a time to the first panes, so -7 over 3
            // panes gives steps of -3, -2 and -2.
            if (remainder != 0) {
                step += remainder > 0 ? 1 : -1;
                remainder += remainder > 0 ? -1 : 1;
            }
            const int room = limits[pane] - sizes[pane];
            // A pane whose step would reach or pass its limit takes only the room it has left and
            // leaves the open set. For example, room 2 against a step of 3 takes 2, and the 1 left
            // stays in the amount for the next pass.
            if (amount > 0 ? step >= room : step <= room) {
                step = room;
                somePaneFull = true;
            } else {
                stillOpen.append(pane);
            }
            sizes[pane] += step;
            amount -= step;
        }
        open = stillOpen;
        // When no pane reached its limit, every step was taken whole, so the amount is now zero.
        if (!somePaneFull)
            break;
    }
}

bool SplitterSharing::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_splitter || event->type() != QEvent::Resize)
        return QObject::eventFilter(watched, event);
    // Runs before the splitter lays its panes out for the new width: the
    // panes still have their old widths.
    const auto *resize = static_cast<QResizeEvent *>(event);
    const bool horizontal = m_splitter->orientation() == Qt::Horizontal;
    const int oldLength = horizontal ? resize->oldSize().width() : resize->oldSize().height();
    const int newLength = horizontal ? resize->size().width() : resize->size().height();
    QList<int> sizes = m_splitter->sizes();
    const int total = std::accumulate(sizes.cbegin(), sizes.cend(), 0);
    // With no old length there is no change to share, and with a zero total no pane has a size
    // yet; either way the splitter is left to do its own sharing.
    if (oldLength <= 0 || newLength == oldLength || total <= 0)
        return false;

    QList<int> minimums;
    QList<int> maximums;
    for (int i = 0; i < m_splitter->count(); ++i) {
        QWidget *pane = m_splitter->widget(i);
        // Hidden or collapsed panes get limits of zero, and the tier filters below skip them by
        // their zero size.
        const bool shown = !pane->isHidden() && sizes[i] > 0;
        // A minimum set on the pane wins over the one its contents ask for.
        const int set = horizontal ? pane->minimumWidth() : pane->minimumHeight();
        const int asked =
            horizontal ? pane->minimumSizeHint().width() : pane->minimumSizeHint().height();
        const int most = horizontal ? pane->maximumWidth() : pane->maximumHeight();
        // A set minimum of 0 counts as none set, so the contents' hint is used instead, clamped at
        // zero because an invalid hint is negative.
        minimums.append(shown ? (set > 0 ? set : std::max(asked, 0)) : 0);
        maximums.append(shown ? most : 0);
    }
    int amount = newLength - oldLength;
    if (amount < 0) {
        for (const QList<int> &tier : std::as_const(m_shrinkTiers)) {
            QList<int> shown;
            for (int pane : tier) {
                // Indices beyond the splitter's sizes are skipped, so a tier may name panes the
                // splitter does not have.
                if (pane < sizes.size() && sizes[pane] > 0)
                    shown.append(pane);
            }
            share(sizes, shown, minimums, amount);
            // Later tiers give only what the earlier ones could not.
            if (amount == 0)
                break;
        }
    } else {
        QList<int> shown;
        for (int pane : std::as_const(m_growing)) {
            if (pane < sizes.size() && sizes[pane] > 0)
                shown.append(pane);
        }
        share(sizes, shown, maximums, amount);
    }
    // What no tier could take is left to the splitter's own sharing.
    if (amount != 0)
        return false;
    m_splitter->setSizes(sizes);
    // The event always continues to the splitter, which then lays its panes out from the sizes
    // just set.
    return false;
}
