// qf-test-labels: gui
#include "FakeNoteListPrompts.h"
#include "Library/NoteListController.h"
#include "Library/SidebarController.h"
#include "Library/Views/LibraryIcons.h"
#include "Library/Views/NoteListView.h"
#include "Library/Views/SidebarView.h"
#include "LibraryFixture.h"
#include "Platform/Views/AppearancePalette.h"
#include "State/PendingLocalFiles.h"
#include "Support/Ink.h"
#include "Support/TestEnvironment.h"

#include <QApplication>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Whether any pixel of a column of logical pixels, within a band of rows,
// stands out from the background.
bool inked(const QImage &image, qreal dpr, int logicalX, int top, int bottom,
           const QColor &background)
{
    const int from = qFloor(logicalX * dpr);
    const int to = qCeil((logicalX + 1) * dpr);
    for (int x = from; x < to && x < image.width(); ++x) {
        for (int y = qFloor(top * dpr); y < qCeil(bottom * dpr) && y < image.height(); ++y) {
            if (qAbs(qGray(image.pixel(x, y)) - qGray(background.rgb())) > 60)
                return true;
        }
    }
    return false;
}

} // namespace

// The sidebar's and the notes list's own icons and labels: in the colours
// of the look of the moment, and at their logical size on a dense screen.
// The whole program runs at scale factor 2 here, as on a 4K laptop.
class LibraryIconsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<LibraryFixture> f;

private slots:
    void initTestCase()
    {
        TestEnvironment::isolateStandardPaths();
        QCOMPARE(qApp->devicePixelRatio(), 2.0);
    }
    void init()
    {
        AppearancePalette::apply(false);
        f = std::make_unique<LibraryFixture>();
    }
    void cleanup()
    {
        f.reset();
        AppearancePalette::apply(false);
    }

    void tintedIconsKeepTheirLogicalSize_data()
    {
        QTest::addColumn<qreal>("dpr");
        QTest::newRow("1") << qreal(1.0);
        QTest::newRow("1.5") << qreal(1.5);
        QTest::newRow("2") << qreal(2.0);
    }
    void tintedIconsKeepTheirLogicalSize()
    {
        QFETCH(qreal, dpr);
        const QColor orange(0xF0, 0x8C, 0x00);
        const QPixmap badge = LibraryIcons::tinted(QStringLiteral("local-file"), orange, 14, dpr);
        QCOMPARE(badge.deviceIndependentSize(), QSizeF(14, 14));
        QCOMPARE(badge.size(), QSize(qRound(14 * dpr), qRound(14 * dpr)));
        QImage image = badge.toImage();
        // The ink is the colour asked for (drawn on nothing).
        QColor ink(0, 0, 0, 0);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).alpha() > ink.alpha())
                    ink = image.pixelColor(x, y);
        QVERIFY(ink.alpha() >= 250);
        QVERIFY2(Ink::near(ink, orange, 2), qPrintable(ink.name()));
    }

    void sidebarIconsStayBesideTheirLabels()
    {
        SidebarController controller(f->state, f->notifications);
        controller.initialLoad(f->store.db());
        SidebarView view(controller, f->state);
        view.resize(240, 500);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTreeWidget *tree = view.tree();
        const QImage image = tree->viewport()->grab().toImage();
        const qreal dpr = image.devicePixelRatio();
        QCOMPARE(dpr, 2.0);
        const QColor background = image.pixelColor(1, 1);

        // The fixed rows: all notes, then local files, archive and trash.
        QList<QTreeWidgetItem *> rows{tree->topLevelItem(0)->child(0)};
        QTreeWidgetItem *other = tree->topLevelItem(tree->topLevelItemCount() - 1);
        for (int i = 0; i < other->childCount(); ++i)
            rows.append(other->child(i));
        QCOMPARE(rows.size(), 4);
        const int iconSize = QFontMetrics(tree->font()).height() - 2;
        for (QTreeWidgetItem *row : rows) {
            const QRect rect = tree->visualItemRect(row);
            const int iconLeft = rect.left() + 4;
            const int textLeft = iconLeft + iconSize + 6;
            // The icon is drawn, within its square…
            bool icon = false;
            for (int x = iconLeft; x < iconLeft + iconSize; ++x)
                icon = icon || inked(image, dpr, x, rect.top(), rect.bottom(), background);
            QVERIFY2(icon, qPrintable(row->text(0)));
            // …the space before the label stays clear…
            for (int x = iconLeft + iconSize + 1; x < textLeft - 1; ++x)
                QVERIFY2(!inked(image, dpr, x, rect.top(), rect.bottom(), background),
                         qPrintable(QStringLiteral("%1: column %2").arg(row->text(0)).arg(x)));
            // …and the label follows.
            bool text = false;
            for (int x = textLeft; x < textLeft + 20; ++x)
                text = text || inked(image, dpr, x, rect.top(), rect.bottom(), background);
            QVERIFY2(text, qPrintable(row->text(0)));
        }
    }

    // Made in one look, then switched back and forth, as at start-up (the
    // sidebar is built before the chosen theme's look is applied).
    void newFolderLabelFollowsTheLook()
    {
        SidebarController controller(f->state, f->notifications);
        controller.initialLoad(f->store.db());
        SidebarView view(controller, f->state);
        view.resize(240, 500);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto *button = view.findChild<QPushButton *>(QStringLiteral("sidebarNewFolderButton"));
        QVERIFY(button);
        const int iconRight = 4 + QFontMetrics(button->font()).height() - 2;
        for (const bool dark : {true, false, true}) {
            AppearancePalette::apply(dark);
            // Widgets hear of a new application palette through the event loop.
            QCoreApplication::processEvents();
            const QImage image = button->grab().toImage();
            const qreal dpr = image.devicePixelRatio();
            const QColor background = image.pixelColor(0, 0);
            const QColor expected =
                Ink::over(QApplication::palette().color(QPalette::PlaceholderText), background);
            const auto report = [&](const QColor &ink) {
                return qPrintable(QStringLiteral("%1: ink %2 on %3, caption %4")
                                      .arg(dark ? "dark" : "light", ink.name(), background.name(),
                                           expected.name()));
            };
            // The plus, drawn crisp, is exactly the caption colour.
            const QColor plus =
                Ink::strongest(image.copy(0, 0, qRound(iconRight * dpr), image.height()));
            QVERIFY2(Ink::near(plus, expected, 12), report(plus));
            // The label's letters (smoothed at their edges) lie on the same
            // side of the background as the caption colour, and near it.
            const int labelLeft = qRound((iconRight + 4) * dpr);
            const QColor label = Ink::strongest(
                image.copy(labelLeft, 0, image.width() - labelLeft, image.height()));
            QVERIFY2((qGray(label.rgb()) < qGray(background.rgb())) ==
                             (qGray(expected.rgb()) < qGray(background.rgb())) &&
                         Ink::near(label, expected, 72),
                     report(label));
        }
    }

    void listButtonsFollowTheLook()
    {
        if (QIcon::hasThemeIcon(QStringLiteral("document-new")))
            QSKIP("the desktop's icon theme draws these buttons");
        FakeNoteListPrompts prompts;
        PendingLocalFiles pending;
        NoteListController controller(f->state, f->notifications, pending, prompts);
        controller.initialLoad(f->store.db());
        NoteListView view(controller, f->state, f->notifications);
        view.resize(300, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        for (const bool dark : {true, false}) {
            AppearancePalette::apply(dark);
            QCoreApplication::processEvents();
            const QColor text = QApplication::palette().color(QPalette::WindowText);
            for (const char *name : {"noteListNewButton", "noteListImportButton"}) {
                auto *button = view.findChild<QToolButton *>(QLatin1String(name));
                QVERIFY(button);
                const QImage image = button->grab().toImage();
                QCOMPARE(image.devicePixelRatio(), 2.0);
                const QColor ink = Ink::strongest(image);
                QVERIFY2(Ink::near(ink, text, 40),
                         qPrintable(QStringLiteral("%1 %2: ink %3, text %4")
                                        .arg(name, dark ? "dark" : "light", ink.name(),
                                             text.name())));
            }
        }
    }
};

int main(int argc, char *argv[])
{
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    LibraryIconsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_libraryicons.moc"
