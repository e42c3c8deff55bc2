// qf-test-labels: gui
#include "Library/SidebarController.h"
#include "Library/SidebarViewModel.h"
#include "Library/TagTreeDiff.h"
#include "Library/Views/SidebarRows.h"
#include "Library/Views/SidebarTagRows.h"
#include "Library/Views/SidebarView.h"
#include "LibraryFixture.h"
#include "Platform/Views/AppearancePalette.h"
#include "Store/Model/Repositories/NoteRepository.h"
#include "Store/Text/TagTree.h"
#include "Support/Ink.h"
#include "Support/SidebarProbe.h"
#include "Support/TestEnvironment.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

// The sidebar from the keyboard: Tab reaches its tree, the arrow keys choose
// rows as clicks do (stepping over the group headings), Enter opens the
// new-folder field from its row and Esc closes it unsaved.
class SidebarViewTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<LibraryFixture> f;
    std::unique_ptr<SidebarController> m_controller;
    std::unique_ptr<SidebarView> m_view;

    QTreeWidget *tree() const { return m_view->tree(); }
    QLineEdit *newFolderField() const
    {
        return m_view->findChild<QLineEdit *>(QStringLiteral("sidebarNewFolderField"));
    }
    QString currentRow() const
    {
        QTreeWidgetItem *item = tree()->currentItem();
        if (!item)
            return QStringLiteral("<none>");
        return item->text(0).isEmpty() ? QStringLiteral("<new folder>") : item->text(0);
    }
    QTreeWidgetItem *row(const QString &text) const
    {
        const QList<QTreeWidgetItem *> found =
            tree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Every row under a heading, one line each: indent, text, path, and
    // whether it is unfolded.
    static QStringList rowLines(QTreeWidgetItem *group)
    {
        QStringList lines;
        const std::function<void(QTreeWidgetItem *, int)> add = [&](QTreeWidgetItem *item,
                                                                      int depth) {
            for (int i = 0; i < item->childCount(); ++i) {
                QTreeWidgetItem *child = item->child(i);
                lines.append(QString(depth * 2, u' ') + child->text(0) + u' ' +
                             child->data(0, SidebarRows::TagPathRole).toString() +
                             (child->isExpanded() ? QStringLiteral(" open") : QString()));
                add(child, depth + 1);
            }
        };
        add(group, 0);
        return lines;
    }
    // Every row under the tags heading.
    QStringList tagRowLines() const
    {
        QStringList lines;
        for (int i = 0; i < tree()->topLevelItemCount(); ++i) {
            QTreeWidgetItem *group = tree()->topLevelItem(i);
            if (group->text(0) == QStringLiteral("Tagi"))
                lines += rowLines(group);
        }
        return lines;
    }
    void saveNoteText(const QString &text)
    {
        NoteRepository repository(f->db());
        if (m_noteID.isNull())
            m_noteID = f->store.insertNote(QStringLiteral("n")).id;
        Note note = *repository.fetchByID(m_noteID);
        note.content = text;
        repository.update(note);
        m_controller->scheduleRefresh();
    }
    QUuid m_noteID;

    // A key to whichever widget has the focus.
    static void press(Qt::Key key)
    {
        QWidget *target = QApplication::focusWidget();
        QVERIFY(target);
        QTest::keyClick(target, key, Qt::NoModifier);
    }

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }
    void init()
    {
        f = std::make_unique<LibraryFixture>();
        m_controller = std::make_unique<SidebarController>(f->state, f->notifications);
        m_controller->initialLoad(f->store.db());
        QVERIFY(m_controller->model().createFolder(QStringLiteral("A"), std::nullopt));
        QVERIFY(m_controller->model().createFolder(QStringLiteral("B"), std::nullopt));
        m_view = std::make_unique<SidebarView>(*m_controller, f->state);
        m_view->resize(240, 500);
        m_view->show();
        QApplication::setActiveWindow(m_view.get());
        QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
    }
    void cleanup()
    {
        m_noteID = {};
        m_view.reset();
        m_controller.reset();
        f.reset();
    }

    void arrowKeysChooseRowsOverTheHeadings()
    {
        QVERIFY(tree()->focusPolicy() & Qt::TabFocus);
        // Tabbed to, the keys start on the chosen row.
        tree()->setFocus(Qt::TabFocusReason);
        QCOMPARE(currentRow(), QStringLiteral("Wszystkie notatki"));

        const auto filterKind = [this] { return f->state.sidebarFilter().kind(); };
        press(Qt::Key_Down);
        QCOMPARE(currentRow(), QStringLiteral("A"));
        QCOMPARE(filterKind(), SidebarFilter::Kind::folder);
        QCOMPARE(f->state.sidebarFilter().folderValue()->name, QStringLiteral("A"));
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        QCOMPARE(currentRow(), QStringLiteral("<new folder>"));
        // The control's row chooses nothing by itself.
        QCOMPARE(f->state.sidebarFilter().folderValue()->name, QStringLiteral("B"));
        press(Qt::Key_Down);
        QCOMPARE(currentRow(), QStringLiteral("Pliki lokalne"));
        QCOMPARE(filterKind(), SidebarFilter::Kind::localFiles);
        press(Qt::Key_End);
        QCOMPARE(currentRow(), QStringLiteral("Kosz"));
        QCOMPARE(filterKind(), SidebarFilter::Kind::trash);
        press(Qt::Key_Home);
        QCOMPARE(currentRow(), QStringLiteral("Wszystkie notatki"));
        QCOMPARE(filterKind(), SidebarFilter::Kind::allNotes);
        press(Qt::Key_Up);
        QCOMPARE(currentRow(), QStringLiteral("Wszystkie notatki"));
    }

    // Reached with the keyboard, the row with the focus is outlined in the
    // selection colour, in the light and the dark look.
    void keyboardFocusIsOutlined_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void keyboardFocusIsOutlined()
    {
        QFETCH(bool, dark);
        AppearancePalette::apply(dark);
        QCoreApplication::processEvents();
        const auto outlined = [this] {
            const QImage image = tree()->viewport()->grab().toImage();
            const qreal ratio = image.devicePixelRatio();
            const QRect row = tree()->visualItemRect(tree()->currentItem());
            const QColor highlight = tree()->palette().color(QPalette::Highlight);
            // The ring's left side, half-way down the row.
            for (int x = row.left(); x < row.left() + 4; ++x) {
                const QColor ink = image.pixelColor(QPoint(x, row.center().y()) * ratio);
                if (Ink::near(ink, highlight, 40))
                    return true;
            }
            return false;
        };
        tree()->clearFocus();
        QVERIFY(!outlined());
        QTest::keyClick(m_view.get(), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(tree()));
        QVERIFY(outlined());
        AppearancePalette::apply(false);
    }

    // The control's button is no stop of its own: a stray Space never opens
    // the field; Enter on its row does, and Esc closes it, creating nothing
    // and giving the keys back to the tree.
    void newFolderFieldOpensWithEnterAndClosesWithEsc()
    {
        auto *button = m_view->findChild<QPushButton *>(QStringLiteral("sidebarNewFolderButton"));
        QVERIFY(button);
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        tree()->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(tree(), QStringLiteral("Abc x"));
        QVERIFY(!newFolderField());

        press(Qt::Key_Home);
        for (int i = 0; i < 3; ++i)
            press(Qt::Key_Down);
        QCOMPARE(currentRow(), QStringLiteral("<new folder>"));
        press(Qt::Key_Return);
        QTRY_VERIFY(newFolderField());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(newFolderField()));
        QTest::keyClicks(newFolderField(), QStringLiteral("C"));
        press(Qt::Key_Escape);
        QTRY_VERIFY(!newFolderField());
        QCOMPARE(m_controller->model().folders().size(), 2);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(tree()));

        // Opened again, it starts empty; Enter creates the folder.
        press(Qt::Key_Return);
        QTRY_VERIFY(newFolderField());
        QVERIFY(newFolderField()->text().isEmpty());
        QTest::keyClicks(newFolderField(), QStringLiteral("C"));
        press(Qt::Key_Return);
        QTRY_COMPARE(m_controller->model().folders().size(), 3);
    }
    // Tag rows come back after every refresh as the user left them: a
    // nested tag unfolded stays unfolded (an unfolded child under a folded
    // parent too), with its children under it.
    void tagRowsKeepTheirUnfoldingAcrossRefreshes()
    {
        const NoteEntity entity = f->store.insertNote(QStringLiteral("n"));
        NoteRepository repository(f->db());
        Note note = *repository.fetchByID(entity.id);
        note.content = QStringLiteral("#work/ideas/new #work/plans #home");
        repository.update(note);
        m_controller->scheduleRefresh();
        QTRY_VERIFY(row(QStringLiteral("#work")));

        QTreeWidgetItem *work = row(QStringLiteral("#work"));
        QVERIFY(!work->isExpanded());
        work->setExpanded(true);
        QTreeWidgetItem *ideas = row(QStringLiteral("#ideas"));
        QVERIFY(ideas);
        ideas->setExpanded(true);
        work->setExpanded(false);

        note.content += QStringLiteral(" #later");
        repository.update(note);
        m_controller->scheduleRefresh();
        QTRY_VERIFY(row(QStringLiteral("#later")));

        work = row(QStringLiteral("#work"));
        QVERIFY(!work->isExpanded());
        QCOMPARE(work->childCount(), 2);
        QVERIFY(row(QStringLiteral("#ideas"))->isExpanded());
        QCOMPARE(row(QStringLiteral("#ideas"))->child(0)->text(0), QStringLiteral("#new"));
        QVERIFY(!row(QStringLiteral("#home"))->isExpanded());
    }

    // Rows made a slice per turn are the rows made at once: names, paths,
    // nesting and the user's unfolding, whatever the slice size.
    void tagRowsMadeInSlicesAreTheRowsMadeAtOnce_data()
    {
        QTest::addColumn<int>("sliceSize");
        QTest::newRow("one row per turn") << 1;
        QTest::newRow("two rows per turn") << 2;
        QTest::newRow("all at once") << 1000;
    }
    void tagRowsMadeInSlicesAreTheRowsMadeAtOnce()
    {
        QFETCH(int, sliceSize);
        m_view->tagRows().setSliceSize(sliceSize);
        m_view->tagRows().setInPlaceLimit(0);
        saveNoteText(QStringLiteral("#b/x/deep #a #b/y #c/z #b/x/other"));
        QTRY_VERIFY(!SidebarProbe::isRefreshPending(*m_controller) && !m_view->tagRows().isBusy());
        row(QStringLiteral("#b"))->setExpanded(true);
        row(QStringLiteral("#x"))->setExpanded(true);

        saveNoteText(QStringLiteral("#b/x/deep #a #b/y #c/z #b/x/other #b/x/more"));
        QTRY_VERIFY(!SidebarProbe::isRefreshPending(*m_controller) && !m_view->tagRows().isBusy());
        const QStringList expected = {
            "#a a",
            "#b b open",
            "  #x b/x open",
            "    #deep b/x/deep",
            "    #more b/x/more",
            "    #other b/x/other",
            "  #y b/y",
            "#c c",
            "  #z c/z",
        };
        QCOMPARE(tagRowLines(), expected);
    }

    // A save that changes a tag or two among many changes only their rows:
    // every other row is the row it was, unfolded as the user left it, and
    // the chosen tag's row stays current.
    void aSaveChangesOnlyTheRowsOfTagsThatChanged()
    {
        saveNoteText(QStringLiteral("#keep/kid #other #old #work/a"));
        QTRY_VERIFY(!SidebarProbe::isRefreshPending(*m_controller) && !m_view->tagRows().isBusy());
        row(QStringLiteral("#keep"))->setExpanded(true);
        tree()->setFocus(Qt::TabFocusReason);
        tree()->setCurrentItem(row(QStringLiteral("#kid")));
        press(Qt::Key_Down);
        QCOMPARE(f->state.sidebarFilter().tagValue()->fullPath, QStringLiteral("old"));
        QHash<QString, QTreeWidgetItem *> before;
        for (const QString &text : QStringList{"#keep", "#kid", "#other", "#old", "#work", "#a"})
            before.insert(text, row(text));
        QSignalSpy replaced(&m_view->tagRows(), &SidebarTagRows::replaced);
        QSignalSpy changed(&m_view->tagRows(), &SidebarTagRows::changedInPlace);

        saveNoteText(QStringLiteral("#keep/kid #other #work/a #work/b #new"));
        QTRY_COMPARE(changed.size(), 1);
        QVERIFY(!m_view->tagRows().isBusy());
        QCOMPARE(replaced.size(), 0);
        const QStringList expected = {
            "#keep keep open",
            "  #kid keep/kid",
            "#new new",
            "#other other",
            "#work work",
            "  #a work/a",
            "  #b work/b",
        };
        QCOMPARE(tagRowLines(), expected);
        for (const QString &text : QStringList{"#keep", "#kid", "#other", "#work", "#a"})
            QVERIFY2(row(text) == before.value(text), qPrintable(text));
        QVERIFY(!row(QStringLiteral("#old")));

        // The chosen tag comes back: its new row is current again.
        saveNoteText(QStringLiteral("#keep/kid #other #work/a #old"));
        QTRY_COMPARE(changed.size(), 2);
        QCOMPARE(currentRow(), QStringLiteral("#old"));
    }

    // While new rows are being made the old ones stay and can be used; a
    // newer tree replaces one still being made, and unfolding done
    // meanwhile is kept.
    void aNewerTagTreeReplacesOneBeingMade()
    {
        saveNoteText(QStringLiteral("#old/kid"));
        QTRY_VERIFY(!SidebarProbe::isRefreshPending(*m_controller) && !m_view->tagRows().isBusy());
        m_view->tagRows().setSliceSize(1);
        m_view->tagRows().show(TagTree::buildTagTree({"one", "two", "three"}));
        QVERIFY(m_view->tagRows().isBusy());
        QCOMPARE(tagRowLines(), QStringList({"#old old", "  #kid old/kid"}));
        row(QStringLiteral("#old"))->setExpanded(true);

        m_view->tagRows().show(TagTree::buildTagTree({"old/kid", "new"}));
        QTRY_VERIFY(!m_view->tagRows().isBusy());
        QCOMPARE(tagRowLines(), QStringList({"#new new", "#old old open", "  #kid old/kid"}));
    }

    // What changed between two trees, found elsewhere, changes the rows
    // only when they show the very tree it was found from: handed with an
    // equal copy of it, or while new rows are still being made, the rows
    // compare for themselves (here the change handed is found from another
    // tree, and would break the rows if used).
    void aChangeFoundElsewhereIsUsedOnlyOnItsOwnTree_data()
    {
        QTest::addColumn<QString>("handedWith");
        QTest::newRow("the tree the rows show") << QStringLiteral("shown");
        QTest::newRow("an equal copy of it") << QStringLiteral("copy");
        QTest::newRow("rows still being made") << QStringLiteral("making");
    }
    void aChangeFoundElsewhereIsUsedOnlyOnItsOwnTree()
    {
        QFETCH(QString, handedWith);
        QTreeWidget view;
        auto *group = new QTreeWidgetItem(&view);
        SidebarTagRows rows(group);
        const QStringList shownPaths = {"a", "b/kid", "c"};
        const QList<Tag> shown = TagTree::buildTagTree(shownPaths);
        const QList<Tag> next = TagTree::buildTagTree({"a", "b/kid", "b/new", "d"});
        rows.showNow(handedWith == QLatin1String("making") ? QList<Tag>() : shown);
        QSignalSpy inPlace(&rows, &SidebarTagRows::changedInPlace);
        QSignalSpy replaced(&rows, &SidebarTagRows::replaced);

        if (handedWith == QLatin1String("shown")) {
            rows.show(next, shown, TagTreeDiff::between(shown, next));
        } else {
            const TagTreeDiff foundElsewhere =
                TagTreeDiff::between(TagTree::buildTagTree({"x"}), next);
            if (handedWith == QLatin1String("copy")) {
                rows.show(next, TagTree::buildTagTree(shownPaths), foundElsewhere);
            } else {
                rows.setSliceSize(1);
                rows.show(TagTree::buildTagTree({"z1", "z2", "z3"}));
                QVERIFY(rows.isBusy());
                rows.setSliceSize(2000);
                // What the rows showed before the tree being made: none.
                rows.show(next, QList<Tag>(), foundElsewhere);
            }
        }
        QTRY_VERIFY(!rows.isBusy());
        QCOMPARE(rowLines(group),
                 QStringList({"#a a", "#b b", "  #kid b/kid", "  #new b/new", "#d d"}));
        // In place where the rows were shown, not made anew.
        QCOMPARE(inPlace.count(), handedWith == QLatin1String("making") ? 0 : 1);
        QCOMPARE(replaced.count(), handedWith == QLatin1String("making") ? 1 : 0);
    }

    // The chosen tag's row is the current one after its rows were made
    // again, so the arrow keys go on from it.
    void theChosenTagStaysCurrentAcrossRefreshes()
    {
        saveNoteText(QStringLiteral("#a #b #c"));
        QTRY_VERIFY(row(QStringLiteral("#b")));
        tree()->setFocus(Qt::TabFocusReason);
        tree()->setCurrentItem(row(QStringLiteral("#a")));
        press(Qt::Key_Down);
        QCOMPARE(f->state.sidebarFilter().tagValue()->fullPath, QStringLiteral("b"));

        saveNoteText(QStringLiteral("#a #b #c #aa"));
        QTRY_VERIFY(row(QStringLiteral("#aa")));
        QTRY_VERIFY(!m_view->tagRows().isBusy());
        QCOMPARE(currentRow(), QStringLiteral("#b"));
        press(Qt::Key_Down);
        QCOMPARE(f->state.sidebarFilter().tagValue()->fullPath, QStringLiteral("c"));
    }
};

QTEST_MAIN(SidebarViewTest)
#include "tst_sidebarview.moc"
