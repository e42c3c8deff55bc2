// qf-test-labels: gui
#include "Library/Views/NoteListView.h"
#include "NoteListFixture.h"
#include "Store/Model/Entities/NoteEntity.h"
#include "Support/TestEnvironment.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

// The column over a real store: what it shows and how its selection, search
// field and sort picker stay in step with the application's state.
class NoteListViewTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<NoteListFixture> f;
    std::unique_ptr<NoteListView> m_view;

    QList<QUuid> addNotes(int count)
    {
        QList<QUuid> ids;
        for (int i = 0; i < count; ++i) {
            NoteEntity note = TemporaryStore::newNote(QStringLiteral("Notatka %1").arg(i),
                                                      QStringLiteral("Treść %1 #tag").arg(i));
            note.modifiedAt = note.modifiedAt.addSecs(-i * 60);
            note.wordCount = i;
            note.insert(f->store.db());
            ids.append(note.id);
        }
        return ids;
    }

    // A note that tracks a file, older than the notes addNotes() makes, so
    // it is listed after them.
    QUuid addLocalFileNote()
    {
        NoteEntity note = TemporaryStore::newNote(QStringLiteral("Plik"));
        note.modifiedAt = note.modifiedAt.addDays(-1);
        note.sourceFilePath = f->store.folder() + QStringLiteral("/plik.md");
        note.bookmarkData = QByteArray("bookmark");
        note.insert(f->store.db());
        return note.id;
    }

    void clickRow(int row)
    {
        QListView *list = m_view->listView();
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }

    void show()
    {
        f->controller.initialLoad(f->store.db());
        m_view = std::make_unique<NoteListView>(f->controller, f->state, f->notifications);
        m_view->resize(300, 700);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }
    void init() { f = std::make_unique<NoteListFixture>(); }
    void cleanup()
    {
        m_view.reset();
        f.reset();
    }

    void countFollowsPolishPlurals_data()
    {
        QTest::addColumn<int>("notes");
        QTest::addColumn<QString>("polish");
        QTest::addColumn<QString>("english");
        QTest::newRow("0") << 0 << "0 notatek"
                           << "0 notes";
        QTest::newRow("1") << 1 << "1 notatka"
                           << "1 note";
        QTest::newRow("2") << 2 << "2 notatki"
                           << "2 notes";
        QTest::newRow("5") << 5 << "5 notatek"
                           << "5 notes";
        QTest::newRow("12") << 12 << "12 notatek"
                            << "12 notes";
        QTest::newRow("22") << 22 << "22 notatki"
                            << "22 notes";
        QTest::newRow("25") << 25 << "25 notatek"
                            << "25 notes";
    }
    void countFollowsPolishPlurals()
    {
        QFETCH(int, notes);
        addNotes(notes);
        show();
        QTEST(m_view->countLabel()->text(), "polish");
        QCOMPARE(m_view->searchField()->placeholderText(), QStringLiteral("Szukaj..."));
        f->settings.settings().setAppLanguage(QStringLiteral("en"));
        QEvent change(QEvent::LanguageChange);
        QApplication::sendEvent(m_view.get(), &change);
        QTEST(m_view->countLabel()->text(), "english");
        QCOMPARE(m_view->searchField()->placeholderText(), QStringLiteral("Search..."));
        // The keys the menus bind, named as this system names them.
        QCOMPARE(m_view->newNoteButton()->toolTip(), QStringLiteral("New Note (Ctrl+N)"));
    }

    void selectionIsBoundBothWays()
    {
        const QList<QUuid> ids = addNotes(40);
        show();
        QListView *list = m_view->listView();
        // Clicking a row selects its note for the editor.
        const QRect second = list->visualRect(list->model()->index(1, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(f->state.selectedNoteID(), ids[1]);
        QCOMPARE(f->state.selectedNote()->id, ids[1]);

        // The state's selection shows in the list, scrolled into view.
        f->state.setSelectedNoteID(ids[35]);
        QVERIFY(list->selectionModel()->isRowSelected(35, {}));
        QVERIFY(list->viewport()->rect().intersects(list->visualRect(list->model()->index(35, 0))));
        QCOMPARE(f->state.selectedNote()->id, ids[35]);

        // A new note is selected in the list as well.
        emit f->notifications.createNewNote();
        QVERIFY(list->selectionModel()->isRowSelected(0, {}));
        QCOMPARE(f->state.selectedNoteID(), f->controller.model().noteIDs().first());
    }

    // Rows leaving the list never hand the selection to a neighbour: only
    // the user's own click or keys choose a note.
    void filterChangeNeverSelectsANeighbour_data()
    {
        QTest::addColumn<bool>("selectLocalFile");
        QTest::addColumn<bool>("kept");
        QTest::newRow("a note the new filter hides is unselected") << false << false;
        QTest::newRow("a note the new filter shows stays selected") << true << true;
    }
    void filterChangeNeverSelectsANeighbour()
    {
        QFETCH(bool, selectLocalFile);
        QFETCH(bool, kept);
        const QList<QUuid> ids = addNotes(3);
        const QUuid local = addLocalFileNote();
        show();
        QCOMPARE(f->controller.model().noteIDs(), (ids + QList<QUuid>{local}));
        const QUuid chosen = selectLocalFile ? local : ids[0];
        clickRow(f->controller.model().indexOf(chosen));
        QCOMPARE(f->state.selectedNoteID(), chosen);

        f->state.setSidebarFilter(SidebarFilter::localFiles());
        QCOMPARE(f->controller.model().noteIDs(), QList<QUuid>{local});
        QListView *list = m_view->listView();
        if (kept) {
            QCOMPARE(f->state.selectedNoteID(), local);
            QCOMPARE(f->state.selectedNote()->id, local);
            QVERIFY(list->selectionModel()->isRowSelected(0, {}));
        } else {
            QCOMPARE(f->state.selectedNoteID(), QUuid());
            QVERIFY(!f->state.selectedNote());
            QVERIFY(!list->selectionModel()->hasSelection());
        }
    }

    // Another filter, sort order or query shows its list from the first
    // row, even when its rows are the old list's: a list opened part-way
    // down hides its first notes, and the top row is taken for the first.
    // A selected note in the new list stays in view instead.
    void newListShowsFromItsFirstRow_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("withSelection");
        for (const char *change : {"filter", "sort", "query"}) {
            QTest::addRow("%s", change) << QString::fromLatin1(change) << false;
            QTest::addRow("%s, selected note kept in view", change)
                << QString::fromLatin1(change) << true;
        }
    }
    void newListShowsFromItsFirstRow()
    {
        QFETCH(QString, change);
        QFETCH(bool, withSelection);
        const QList<QUuid> ids = addNotes(60);
        show();
        QListView *list = m_view->listView();
        if (withSelection)
            f->state.setSelectedNoteID(ids[3]);
        list->scrollTo(list->model()->index(36, 0), QAbstractItemView::PositionAtTop);
        const auto topRow = [list] { return list->indexAt(QPoint(1, 1)).row(); };
        QCOMPARE(topRow(), 36);

        if (change == QLatin1String("filter"))
            f->state.setSidebarFilter(SidebarFilter::unfiled());
        else if (change == QLatin1String("sort"))
            f->state.setSortOption(SortOption::wordCount);
        else
            f->state.setSearchQuery(QStringLiteral("Notatka"));
        QTRY_COMPARE(f->controller.model().count(), 60);
        if (withSelection) {
            const int row = f->controller.model().indexOf(ids[3]);
            QTRY_VERIFY(
                list->viewport()->rect().contains(list->visualRect(list->model()->index(row, 0))));
        } else {
            QTRY_COMPARE(topRow(), 0);
        }

        // A reload of the same list (a save, a folder change) keeps the place.
        list->scrollTo(list->model()->index(30, 0), QAbstractItemView::PositionAtTop);
        f->controller.refresh();
        QCOMPARE(topRow(), 30);
    }

    void importTheFilterHidesKeepsTheImportedNote()
    {
        NoteEntity archived = TemporaryStore::newNote(QStringLiteral("W archiwum"));
        archived.isArchived = true;
        archived.insert(f->store.db());
        f->state.setSidebarFilter(SidebarFilter::archived());
        show();
        const QString path = f->store.folder() + QStringLiteral("/nowa.md");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("# Zaimportowana\n\ntekst\n");
        file.close();

        QSignalSpy finished(&f->controller.importer(), &MarkdownImporter::finished);
        f->controller.importPaths({path});
        QVERIFY(finished.wait(60000));
        // The archive list drops the imported note again; the import's
        // note stays the selection, the archived neighbour is not chosen.
        QCOMPARE(f->controller.model().noteIDs(), QList<QUuid>{archived.id});
        QVERIFY(f->state.selectedNote());
        QCOMPARE(f->state.selectedNote()->title, QStringLiteral("Zaimportowana"));
        QCOMPARE(f->state.selectedNoteID(), f->state.selectedNote()->id);
        QVERIFY(!m_view->listView()->selectionModel()->hasSelection());
    }

    // The row menu's actions on the selected note: trashing and archiving
    // leave it the application's selection, stopping the tracking of its
    // file clears the selection. The neighbouring row is never chosen.
    void rowMenuActionOnTheSelectedNote_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("tracked");
        QTest::addColumn<bool>("kept");
        QTest::newRow("trash") << QStringLiteral("Przenieś do kosza") << false << true;
        QTest::newRow("archive") << QStringLiteral("Archiwizuj") << false << true;
        QTest::newRow("stop tracking") << QStringLiteral("Przestań śledzić") << true << false;
    }
    void rowMenuActionOnTheSelectedNote()
    {
        QFETCH(QString, label);
        QFETCH(bool, tracked);
        QFETCH(bool, kept);
        const QList<QUuid> ids = addNotes(3) + QList<QUuid>{addLocalFileNote()};
        show();
        QCOMPARE(f->controller.model().noteIDs(), ids);
        // The local file's row is last: its neighbour is the row before it.
        const int row = tracked ? 3 : 1;
        const QUuid chosen = ids[row];
        clickRow(row);
        QCOMPARE(f->state.selectedNoteID(), chosen);

        std::unique_ptr<QMenu> menu(m_view->contextMenu(row));
        QVERIFY(menu);
        QAction *action = nullptr;
        for (QAction *candidate : menu->actions()) {
            if (candidate->text() == label)
                action = candidate;
        }
        QVERIFY(action);
        action->trigger();
        QList<QUuid> remaining = ids;
        remaining.removeAt(row);
        QCOMPARE(f->controller.model().noteIDs(), remaining);
        QVERIFY(!m_view->listView()->selectionModel()->hasSelection());
        if (kept) {
            QCOMPARE(f->state.selectedNoteID(), chosen);
            QCOMPARE(f->state.selectedNote()->id, chosen);
        } else {
            QCOMPARE(f->state.selectedNoteID(), QUuid());
            QVERIFY(!f->state.selectedNote());
        }

        // The user's own click still chooses a note.
        clickRow(0);
        QCOMPARE(f->state.selectedNoteID(), ids[0]);
        QCOMPARE(f->state.selectedNote()->id, ids[0]);
    }

    // The count tells the whole answer of a search, never its head.
    void theCountWaitsForTheWholeAnswer_data()
    {
        QTest::addColumn<int>("head");
        QTest::addColumn<int>("whole");
        QTest::addColumn<QString>("count");
        QTest::newRow("more than the head") << 2 << 4 << QStringLiteral("4 notatki");
        QTest::newRow("as many as the head") << 2 << 2 << QStringLiteral("2 notatki");
    }
    void theCountWaitsForTheWholeAnswer()
    {
        QFETCH(int, head);
        QFETCH(int, whole);
        const QList<QUuid> ids = addNotes(5);
        show();
        QCOMPARE(m_view->countLabel()->text(), QStringLiteral("5 notatek"));
        NoteListViewModel &model = f->controller.model();
        model.showSearchHead(ids.mid(0, head));
        QCOMPARE(m_view->listView()->model()->rowCount(), head);
        QCOMPARE(m_view->countLabel()->text(), QStringLiteral("5 notatek"));
        model.showSearchResults(ids.mid(0, whole));
        QTEST(m_view->countLabel()->text(), "count");
    }

    void searchFieldAndSortPickerDriveTheState()
    {
        addNotes(3);
        show();
        QTest::keyClicks(m_view->searchField(), QStringLiteral("1"));
        QCOMPARE(f->state.searchQuery(), QStringLiteral("1"));
        QTRY_COMPARE(m_view->countLabel()->text(), QStringLiteral("1 notatka"));
        f->state.setSearchQuery(QString());
        QCOMPARE(m_view->searchField()->text(), QString());
        QCOMPARE(m_view->countLabel()->text(), QStringLiteral("3 notatki"));

        QComboBox *sort = m_view->sortPicker();
        QCOMPARE(sort->count(), 4);
        QCOMPARE(sort->itemText(3), QStringLiteral("Liczba słów"));
        sort->setCurrentIndex(3);
        emit sort->activated(3);
        QCOMPARE(f->state.sortOption(), SortOption::wordCount);
        QCOMPARE(f->controller.model().row(0).title, QStringLiteral("Notatka 2"));
    }

    // Find in All Notes sets the flag; the column answers each request by
    // giving the search field the keys with its old query selected.
    void findInAllNotesFocusesTheSearchField()
    {
        addNotes(3);
        show();
        m_view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
        QTest::keyClicks(m_view->searchField(), QStringLiteral("Notatka"));
        for (int request = 0; request < 2; ++request) {
            m_view->listView()->setFocus();
            QTRY_VERIFY(m_view->listView()->hasFocus());
            f->state.setSearchActive(true);
            QTRY_VERIFY(m_view->searchField()->hasFocus());
            QCOMPARE(m_view->searchField()->selectedText(), QStringLiteral("Notatka"));
            QVERIFY(!f->state.isSearchActive());
        }
        // Typing replaces the old query.
        QTest::keyClicks(m_view->searchField(), QStringLiteral("2"));
        QCOMPARE(f->state.searchQuery(), QStringLiteral("2"));
    }

    // Undo in the search field walks back through the query being written
    // and brings back a cleared query, but never reaches past the start of
    // a new query: the field keeps no steps of the session's earlier ones.
    void searchFieldUndoStaysWithinTheQueryBeingWritten_data()
    {
        QTest::addColumn<QString>("endQuery");
        QTest::addColumn<QString>("afterUndoingTheNewQuery");
        QTest::newRow("cleared by keys") << QStringLiteral("keys") << QString();
        QTest::newRow("cleared by the field's button") << QStringLiteral("button") << QString();
        // Typing over the query Find in All Notes selected undoes to it.
        QTest::newRow("typed over after Find in All Notes")
            << QStringLiteral("find") << QStringLiteral("stare");
    }

    void searchFieldUndoStaysWithinTheQueryBeingWritten()
    {
        QFETCH(QString, endQuery);
        QFETCH(QString, afterUndoingTheNewQuery);
        show();
        QLineEdit *field = m_view->searchField();
        const auto undo = [field](int times) {
            for (int i = 0; i < times; ++i)
                QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        };
        const auto end = [&] {
            if (endQuery == QLatin1String("keys")) {
                QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(field, Qt::Key_Backspace);
            } else if (endQuery == QLatin1String("button")) {
                // The button the field shows once it holds text.
                QToolButton *clear = nullptr;
                for (QToolButton *button : field->findChildren<QToolButton *>()) {
                    if (button->defaultAction() &&
                        button->defaultAction()->objectName() ==
                            QLatin1String("_q_qlineeditclearaction")) {
                        clear = button;
                    }
                }
                QVERIFY(clear);
                clear->click();
            } else {
                f->state.setSearchActive(true);
                QCOMPARE(field->selectedText(), field->text());
            }
        };
        // Earlier queries, each ended the same way.
        for (const QString &query : {QStringLiteral("pierwsze"), QStringLiteral("stare")}) {
            QTest::keyClicks(field, query);
            end();
        }
        if (endQuery != QLatin1String("find")) {
            QCOMPARE(field->text(), QString());
            // The clear is undone while no new query has begun.
            undo(1);
            QCOMPARE(field->text(), QStringLiteral("stare"));
            QCOMPARE(f->state.searchQuery(), QStringLiteral("stare"));
            end();
        }
        // The typed query goes in one step, and nothing is left before it.
        QTest::keyClicks(field, QStringLiteral("nowe"));
        QCOMPARE(f->state.searchQuery(), QStringLiteral("nowe"));
        QStringList shown;
        for (int i = 0; i < 20; ++i) {
            undo(1);
            if (!shown.contains(field->text()))
                shown.append(field->text());
        }
        QCOMPARE(shown, QStringList{afterUndoingTheNewQuery});
        QCOMPARE(f->state.searchQuery(), afterUndoingTheNewQuery);
    }

    void contextMenuOffersTheNotesActions()
    {
        addNotes(1);
        show();
        std::unique_ptr<QMenu> menu(m_view->contextMenu(0));
        QVERIFY(menu);
        QStringList labels;
        for (QAction *action : menu->actions())
            labels.append(action->isSeparator() ? QStringLiteral("---") : action->text());
        QCOMPARE(
            labels,
            (QStringList{"Przypnij", "Archiwizuj", "---", "Foldery", "---", "Przenieś do kosza"}));
        menu->actions().first()->trigger();
        QVERIFY(f->controller.model().row(0).isPinned);
    }
};

QTEST_MAIN(NoteListViewTest)
#include "tst_notelistview.moc"
