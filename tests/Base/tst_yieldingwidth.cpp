// qf-test-labels: gui
#include "Base/Views/YieldingWidth.h"
#include "Support/TestEnvironment.h"

#include <QHBoxLayout>
#include <QSplitter>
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

    // A sidebar, a split of a text that never gives and a preview (4 px
    // handle) that may fold, a list and an assistant: the preview narrows
    // after the sidebar, folds away (its handle with it) once the list has
    // given all it can, and only then does the assistant narrow; with room
    // back all returns.
    void aPaneFoldsAwayInItsTurn_data()
    {
        QTest::addColumn<int>("shortBy");
        QTest::addColumn<Widths>("expected");
        QTest::addColumn<bool>("folded");
        // Sidebar, preview, list, assistant; -1 for the folded preview.
        QTest::newRow("room for all") << 0 << Widths{200, 200, 220, 280} << false;
        QTest::newRow("the sidebar gives") << 50 << Widths{150, 200, 220, 280} << false;
        QTest::newRow("then the preview") << 140 << Widths{110, 150, 220, 280} << false;
        QTest::newRow("then the list") << 250 << Widths{110, 100, 160, 280} << false;
        QTest::newRow("everything before the fold given")
            << 270 << Widths{110, 100, 140, 280} << false;
        // Folding frees the preview's 200 and its 4 px handle: the sidebar
        // and the list give only what is still missing.
        QTest::newRow("one more pixel: the preview folds")
            << 271 << Widths{133, -1, 220, 280} << true;
        QTest::newRow("folded, the others give again") << 300 << Widths{110, -1, 214, 280} << true;
        QTest::newRow("then the assistant") << 420 << Widths{110, -1, 140, 234} << true;
    }
    void aPaneFoldsAwayInItsTurn()
    {
        QFETCH(int, shortBy);
        QFETCH(Widths, expected);
        QFETCH(bool, folded);
        QWidget window;
        auto *row = new QHBoxLayout(&window);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        auto *sidebar = new QWidget;
        auto *split = new QSplitter;
        split->setChildrenCollapsible(false);
        split->setHandleWidth(4);
        auto *text = new QWidget;
        text->setMinimumWidth(300);
        auto *preview = new QWidget;
        split->addWidget(text);
        split->addWidget(preview);
        auto *list = new QWidget;
        auto *assistant = new QWidget;
        for (QWidget *pane : {sidebar, static_cast<QWidget *>(split), list, assistant})
            row->addWidget(pane);
        new YieldingWidth(sidebar, 200, 110, YieldingWidth::sidebarTier);
        auto *previewWidth = new YieldingWidth(preview, 200, 100, YieldingWidth::previewTier,
                                               YieldingWidth::previewFoldTier);
        new YieldingWidth(list, 220, 140, YieldingWidth::noteListTier);
        new YieldingWidth(assistant, 280, 200, YieldingWidth::assistantTier);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const int handle = split->handle(1)->sizeHint().width();
        QCOMPARE(handle, 4);
        const auto needed = [&window] { return window.layout()->totalMinimumSize().width(); };
        const int full = needed();
        QCOMPARE(full, 200 + 300 + handle + 200 + 220 + 280);

        // Fitted as the window fits its columns at each request of its
        // layout, until they settle.
        const auto settle = [&](int room) {
            for (int pass = 0; pass < 8; ++pass) {
                QCoreApplication::processEvents();
                if (!YieldingWidth::fit(&window, needed(), room))
                    return true;
            }
            return false;
        };
        const auto widths = [&] {
            return Widths{sidebar->minimumWidth(),
                          preview->isHidden() ? -1 : preview->minimumWidth(), list->minimumWidth(),
                          assistant->minimumWidth()};
        };
        const int room = full - shortBy;
        QVERIFY(settle(room));
        QCOMPARE(widths(), expected);
        QCOMPARE(previewWidth->isFolded(), folded);
        QCOMPARE(preview->isHidden(), folded);
        QVERIFY(needed() <= room);

        QVERIFY(settle(full));
        QCOMPARE(widths(), (Widths{200, 200, 220, 280}));
        QVERIFY(!previewWidth->isFolded());
        QVERIFY(preview->isVisible());
    }
};

QTEST_MAIN(YieldingWidthTest)
#include "tst_yieldingwidth.moc"
