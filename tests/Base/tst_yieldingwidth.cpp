// qf-test-labels: gui
#include "Base/Views/YieldingWidth.h"
#include "Support/TestEnvironment.h"

#include <QHBoxLayout>
#include <QtTest>

using Widths = QList<int>;

// Minimum widths that give way on a screen too small for every column: who
// gives, in what order, down to what, and back again.
class YieldingWidthTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    // Four panes side by side: a (200, floor 110, tier 0), b and c (200,
    // floor 100, tier 1), d (220, floor 140, tier 2): 820 px at their
    // minimums.
    void panesGiveTierByTier_data()
    {
        QTest::addColumn<int>("room");
        QTest::addColumn<Widths>("expected");
        QTest::newRow("room for all: nobody gives") << 900 << Widths{200, 200, 200, 220};
        QTest::newRow("exactly enough: nobody gives") << 820 << Widths{200, 200, 200, 220};
        QTest::newRow("first tier gives alone") << 770 << Widths{150, 200, 200, 220};
        QTest::newRow("first tier at its floor, the next shares evenly")
            << 700 << Widths{110, 185, 185, 220};
        QTest::newRow("an odd pixel goes to one pane") << 701 << Widths{110, 185, 186, 220};
        QTest::newRow("last tier gives after the others") << 500 << Widths{110, 100, 100, 190};
        QTest::newRow("never below the floors") << 300 << Widths{110, 100, 100, 140};
    }
    void panesGiveTierByTier()
    {
        QFETCH(int, room);
        QWidget window;
        auto *row = new QHBoxLayout(&window);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        const QList<std::tuple<int, int, int>> limits{
            {200, 110, 0}, {200, 100, 1}, {200, 100, 1}, {220, 140, 2}};
        QList<QWidget *> panes;
        for (const auto &[minimum, floor, tier] : limits) {
            panes.append(new QWidget(&window));
            row->addWidget(panes.last());
            new YieldingWidth(panes.last(), minimum, floor, tier);
        }
        const auto widths = [&panes] {
            Widths result;
            for (QWidget *pane : panes)
                result.append(pane->minimumWidth());
            return result;
        };
        QCOMPARE(widths(), (Widths{200, 200, 200, 220}));

        // Measured as a window measures its columns, again after each
        // change, as its layout asks again: the answer settles at once.
        const auto needed = [&window] { return window.layout()->totalMinimumSize().width(); };
        YieldingWidth::fit(&window, needed(), room);
        QFETCH(Widths, expected);
        QCOMPARE(widths(), expected);
        QVERIFY(!YieldingWidth::fit(&window, needed(), room));
        QCOMPARE(widths(), expected);

        // The room comes back: so do the minimums.
        YieldingWidth::fit(&window, needed(), 2000);
        QCOMPARE(widths(), (Widths{200, 200, 200, 220}));
    }

    // A pane not shown gives nothing and is not counted; one that holds no
    // column open (a wider neighbour above it does) does not make the
    // others give more than the columns need.
    void onlyShownPanesThatMatterGive()
    {
        QWidget window;
        auto *row = new QHBoxLayout(&window);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        auto *side = new QWidget(&window);
        auto *hidden = new QWidget(&window);
        auto *column = new QWidget(&window);
        auto *stack = new QVBoxLayout(column);
        stack->setContentsMargins(0, 0, 0, 0);
        auto *held = new QWidget(column);
        auto *wide = new QWidget(column);
        wide->setMinimumWidth(250);
        stack->addWidget(held);
        stack->addWidget(wide);
        for (QWidget *pane : {side, hidden, column})
            row->addWidget(pane);
        new YieldingWidth(held, 200, 100, 0);
        new YieldingWidth(hidden, 200, 100, 0);
        new YieldingWidth(side, 200, 100, 1);
        hidden->hide();
        const auto needed = [&window] { return window.layout()->totalMinimumSize().width(); };
        QCOMPARE(needed(), 450);

        // 50 px short: `held` gives first, which narrows nothing (`wide`
        // holds the column at 250), so in the end `side` gives the 50.
        for (int pass = 0; pass < 4 && YieldingWidth::fit(&window, needed(), 400); ++pass) {
        }
        QCOMPARE(needed(), 400);
        QCOMPARE(held->minimumWidth(), 100);
        QCOMPARE(side->minimumWidth(), 150);
        QCOMPARE(hidden->minimumWidth(), 200);
    }
};

QTEST_MAIN(YieldingWidthTest)
#include "tst_yieldingwidth.moc"
