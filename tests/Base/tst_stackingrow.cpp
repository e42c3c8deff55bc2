// qf-test-labels: gui
#include "Base/Views/StackingRow.h"
#include "Support/TestEnvironment.h"

#include <QBoxLayout>
#include <QVBoxLayout>
#include <QtTest>

// A row of two controls (80 and 120 px at the least, 6 px apart, 8 px
// margins: 222 px side by side) in a column given a width: side by side
// where they fit, one under the other where they do not, and never drawn
// narrower than they need.
class StackingRowTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    void controlsStackWhereTheyDoNotFit_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("stacked");
        QTest::newRow("wide") << 400 << false;
        QTest::newRow("just wide enough") << 222 << false;
        QTest::newRow("a pixel short") << 221 << true;
        QTest::newRow("as narrow as the widest allows") << 136 << true;
    }
    void controlsStackWhereTheyDoNotFit()
    {
        QFETCH(int, width);
        QFETCH(bool, stacked);
        QWidget column;
        auto *columnLayout = new QVBoxLayout(&column);
        columnLayout->setContentsMargins(0, 0, 0, 0);
        auto *row = new StackingRow(&column);
        row->row()->setContentsMargins(8, 4, 8, 4);
        row->row()->setSpacing(6);
        auto *count = new QWidget(row);
        count->setMinimumSize(80, 20);
        auto *picker = new QWidget(row);
        picker->setMinimumSize(120, 24);
        row->row()->addWidget(count);
        row->row()->addStretch(1);
        row->row()->addWidget(picker);
        columnLayout->addWidget(row);
        columnLayout->addStretch(1);

        // The column may narrow to the widest control.
        QCOMPARE(column.minimumSizeHint().width(), 136);
        column.resize(width, 300);
        column.show();
        QVERIFY(QTest::qWaitForWindowExposed(&column));
        QTRY_COMPARE(row->isStacked(), stacked);
        QTRY_VERIFY(count->width() >= 80 && picker->width() >= 120);
        QVERIFY(row->rect().contains(count->geometry()));
        QVERIFY(row->rect().contains(picker->geometry()));
        QCOMPARE(picker->y() > count->y() + count->height() - 1, stacked);

        // Widened again, the controls go back side by side.
        column.resize(500, 300);
        QTRY_VERIFY(!row->isStacked());
        QTRY_COMPARE(picker->y() < count->y() + count->height(), true);
    }
};

QTEST_MAIN(StackingRowTest)

#include "tst_stackingrow.moc"
