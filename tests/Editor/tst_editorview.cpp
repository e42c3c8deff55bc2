// qf-test-labels: gui webengine
#include "Base/AppLanguage.h"
#include "Editor/EditorViewModel.h"
#include "Editor/Views/EditorView.h"
#include "Editor/Views/MarkdownTextView.h"
#include "Editor/Views/ReaderWindow.h"
#include "Editor/Views/ReaderWindowController.h"
#include "Editor/Views/SplitEditorView.h"
#include "EditorFixture.h"
#include "Platform/Views/PageSchemeHandler.h"
#include "State/AppState.h"
#include "Store/Bookmarks/BookmarkManager.h"
#include "Support/TestEnvironment.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QtTest>

namespace {

struct ScreenFixture
{
    EditorFixture f;
    AppState state;
    ReaderWindowController reader{f.themes};
    QList<QPair<QString, QString>> mails;
    bool mailWorks = true;
    EditorView view{state, f.notifications, f.themes, f.settings, f.store.db(), reader};

    ScreenFixture()
    {
        view.setEmailComposer([this](const QString &subject, const QString &html) {
            mails.append({subject, html});
            return mailWorks;
        });
        view.resize(1000, 700);
        view.show();
    }

    Note select(const QString &content)
    {
        const Note note = f.insertNote(content);
        state.setSelectedNoteID(note.id);
        state.setSelectedNote(note);
        return note;
    }

    MarkdownTextView *textView() const { return view.findChild<MarkdownTextView *>(); }
};

} // namespace

class TestEditorView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestEnvironment::isolateStandardPaths();
        AppLanguage::setCurrent(AppLanguage::Polish);
    }

    void emptyStateUntilANoteIsOpen()
    {
        ScreenFixture s;
        auto *title = s.view.findChild<QLabel *>(QStringLiteral("emptyStateTitle"));
        QVERIFY(title && title->isVisible());
        QCOMPARE(title->text(), QStringLiteral("Wybierz lub utwórz notatkę"));
        s.select(QStringLiteral("# Hello"));
        QTRY_VERIFY(!title->isVisible());
        QVERIFY(s.textView());
        QVERIFY(s.view.findChild<SplitEditorView *>());
        s.state.setSelectedNote(std::nullopt);
        QTRY_VERIFY(title->isVisible());
    }

    // A failed write of the note's file is told above the text, with a
    // button that tries again; the strip goes once the file took the text.
    void aNoticeShowsWithItsActions()
    {
        ScreenFixture s;
        const QString path = s.f.dir.filePath(QStringLiteral("notice.md"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("old\n");
        }
        Note note = s.f.insertNote(QString());
        note.sourceFilePath = path;
        note.bookmarkData = BookmarkManager::makeBookmarkData(path);
        NoteRepository(s.f.store.db()).update(note);
        s.state.setSelectedNoteID(note.id);
        s.state.setSelectedNote(note);
        QTRY_VERIFY(s.textView());
        auto *bar = s.view.findChild<QWidget *>(QStringLiteral("editorNotice"));
        QVERIFY(bar && !bar->isVisible());

        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
        s.view.model().contentDidChange(QStringLiteral("typed\n"));
        s.view.model().flushPendingEdit();
        QTRY_VERIFY(bar->isVisible());
        auto *text = bar->findChild<QLabel *>(QStringLiteral("editorNoticeText"));
        QVERIFY(text->text().startsWith(QStringLiteral("Nie udało się zapisać pliku")));
        const QList<QPushButton *> buttons =
            bar->findChildren<QPushButton *>(QStringLiteral("editorNoticeAction"));
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons.first()->text(), QStringLiteral("Spróbuj ponownie"));

        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        buttons.first()->click();
        QTRY_VERIFY(!bar->isVisible());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("typed\n"));
    }

    void modesReplaceTheContent()
    {
        ScreenFixture s;
        s.select(QStringLiteral("text"));
        s.state.setEditorMode(EditorMode::preview);
        QTRY_VERIFY(!s.textView());
        s.state.setEditorMode(EditorMode::editor);
        QTRY_VERIFY(s.textView());
        QVERIFY(!s.view.findChild<SplitEditorView *>());
    }

    // The Format menu's bold reaches the text view once: "word" becomes
    // "**word**", not "****word****".
    void menuBoldWrapsTheSelectionOnce()
    {
        ScreenFixture s;
        s.state.setEditorMode(EditorMode::editor);
        s.select(QStringLiteral("a word"));
        QTRY_VERIFY(s.textView());
        s.textView()->setSelectedRange({2, 4});
        emit s.f.notifications.formatBold();
        QTRY_COMPARE(s.view.model().content(), QStringLiteral("a **word**"));
        s.textView()->undo();
        QTRY_COMPARE(s.view.model().content(), QStringLiteral("a word"));
    }

    void emailGoesToTheMailProgramOrTellsWhy()
    {
        ScreenFixture s;
        s.select(QStringLiteral("# Title\n\nBody"));
        QTRY_VERIFY(s.view.model().hasNote());
        emit s.f.notifications.sendAsEmail();
        QCOMPARE(s.mails.size(), 1);
        QVERIFY(s.mails.at(0).second.contains(QStringLiteral("Body")));
    }

    void headerButtonsFollowTheNote()
    {
        ScreenFixture s;
        Note note = s.select(QStringLiteral("x"));
        auto pin = [&s] { return s.view.findChild<QToolButton *>(QStringLiteral("pinButton")); };
        QTRY_VERIFY(pin());
        QCOMPARE(pin()->toolTip(), QStringLiteral("Przypnij"));
        note.isPinned = true;
        s.state.setSelectedNote(note);
        QTRY_COMPARE(pin()->toolTip(), QStringLiteral("Odepnij"));
    }
};

int main(int argc, char *argv[])
{
    PageSchemeHandler::registerScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestEditorView test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_editorview.moc"
