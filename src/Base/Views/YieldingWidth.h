#pragma once

#include <QObject>

class QWidget;

// A pane's minimum width that gives way when its window cannot hold every
// column at its minimum (a small screen, a large scale factor). The window
// lowers the shown yielding panes' minimums towards their floors, tier by
// tier (a tier's panes evenly, down to their floors, before the next tier
// gives any), and raises them again as room comes back. A pane may also
// fold away: hidden whole, in its own later tier, once everything before
// that tier has given all it can and the columns still need room; it comes
// back when they no longer do. A pane never holds a minimum, nor yields to
// a floor, narrower than its contents need (a field and a picker side by
// side, their fonts at the interface's size): it would cut them. It lives
// with the pane it belongs to.
class YieldingWidth : public QObject
{
    Q_OBJECT
public:
    // Who gives way, in this order, as the window has less room than its
    // columns' minimums: the note's text, being written, keeps a readable
    // width longest. The sidebar and then the notes list fold away only
    // once the assistant's panel beside the note has narrowed too.
    enum Tier {
        sidebarTier,
        previewTier,
        noteListTier,
        previewFoldTier,
        assistantTier,
        sidebarFoldTier,
        noteListFoldTier,
        noteTextTier,
    };
    static constexpr int neverFolds = -1;

    // Gives the pane its minimum width `minimum`, which may yield down to
    // `floor`; lower tiers yield first. A pane with a `foldTier` folds away
    // in that tier (after yielding to its floor in its own).
    YieldingWidth(QWidget *pane, int minimum, int floor, int tier, int foldTier = neverFolds);

    // The limits as given, before the contents' own need is counted.
    int minimum() const { return m_minimum; }
    int floor() const { return m_floor; }
    int tier() const { return m_tier; }
    bool isFolded() const { return m_folded; }
    // A new minimum and floor (the pane's font changed, say); the window
    // fits its columns again when its layout next asks.
    void setLimits(int minimum, int floor);

    // The columns of `window`, `needed` wide at their present minimums,
    // made to need no more than `room` where the yielding panes shown can
    // give that much, and no less than they must. Returns whether a
    // minimum changed or a pane folded or came back; the layouts above a
    // changed pane then measure it anew at once.
    static bool fit(QWidget *window, int needed, int room);

private:
    // What the pane's contents need at the least, and the limits that
    // count it.
    int contentsMinimum() const;
    int minimumNow() const;
    int floorNow() const;
    // What the pane gives now: its minimum's drop, or all of its width and
    // its splitter handle's while folded.
    int given() const;
    int foldedWidth() const;
    void setFolded(bool folded);

    QWidget *m_pane;
    int m_minimum;
    int m_floor;
    int m_tier;
    int m_foldTier;
    bool m_folded = false;
};
