// qf-test-labels: gui
#include "Base/AppLanguage.h"
#include "Base/Views/TitleRoom.h"
#include "Library/Views/NoteListDialogs.h"
#include "Support/TestEnvironment.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

struct Seen
{
    QString title;
    QStringList texts;
    int width = 0;
    QFont font;
};

// Runs one of the list's dialogs, notes its title and the texts it shows,
// and closes it.
Seen look(const std::function<void()> &run)
{
    Seen seen;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll.stop();
        seen.title = dialog->windowTitle();
        seen.width = dialog->width();
        seen.font = dialog->font();
        for (const QLabel *label : dialog->findChildren<QLabel *>()) {
            if (label->isVisible())
                seen.texts << label->text();
        }
        dialog->reject();
    });
    poll.start();
    run();
    return seen;
}

} // namespace

// Dialog titles are short (the window manager adds the program's name and
// cuts what does not fit); a longer prompt is a text inside the dialog.
class NoteListDialogsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestEnvironment::isolateStandardPaths();
        QGuiApplication::setApplicationDisplayName(u"qel Folian"_qs);
    }
    void cleanup() { AppLanguage::setCurrent(AppLanguage::Polish); }

    void titlesAreShortAndPromptsAreInside_data()
    {
        QTest::addColumn<int>("dialog");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("prompt");
        const QString importPl = u"Wybierz pliki Markdown lub folder do importu.\nObrazy z plików "
                                 u"zostaną zaimportowane automatycznie."_qs;
        const QString importEn = u"Select Markdown files or a folder to import.\nImages "
                                 u"referenced in files will be imported automatically."_qs;
        QTest::newRow("import files") << 0 << false << u"Importuj Markdown"_qs << importPl;
        QTest::newRow("import folder") << 1 << false << u"Importuj Markdown"_qs << importPl;
        QTest::newRow("import folder, English") << 1 << true << u"Import Markdown"_qs << importEn;
        QTest::newRow("open") << 2 << false << u"Otwórz pliki Markdown"_qs
                              << u"Wybierz pliki Markdown do otwarcia."_qs;
        QTest::newRow("open, English") << 2 << true << u"Open Markdown Files"_qs
                                       << u"Select Markdown files to open for editing."_qs;
        QTest::newRow("import summary") << 3 << false << u"Import"_qs << u"Import zakończony"_qs;
        QTest::newRow("import summary, English")
            << 3 << true << u"Import"_qs << u"Import Complete"_qs;
        QTest::newRow("stopped import") << 4 << false << u"Import"_qs << u"Import przerwany"_qs;
        QTest::newRow("stopped import, English")
            << 4 << true << u"Import"_qs << u"Import Stopped"_qs;
        QTest::newRow("files not opened")
            << 5 << false << u"Otwórz"_qs << u"Nie wszystkie pliki zostały otwarte"_qs;
        QTest::newRow("files not opened, English")
            << 5 << true << u"Open"_qs << u"Not every file was opened"_qs;
    }
    void titlesAreShortAndPromptsAreInside()
    {
        QFETCH(int, dialog);
        QFETCH(bool, english);
        QFETCH(QString, title);
        QFETCH(QString, prompt);
        AppLanguage::setCurrent(english ? AppLanguage::English : AppLanguage::Polish);
        NoteListDialogs dialogs;
        const Seen seen = look([&] {
            switch (dialog) {
            case 0:
                dialogs.chooseImportFiles();
                break;
            case 1:
                dialogs.chooseImportFolder();
                break;
            case 2:
                dialogs.chooseFilesToOpen();
                break;
            case 3:
            case 4:
                dialogs.showImportSummary(dialog == 4, u"2 notatki"_qs);
                break;
            default:
                dialogs.showFilesNotOpened(u"a.md"_qs);
                break;
            }
        });
        QCOMPARE(seen.title, title);
        QVERIFY2(seen.texts.contains(prompt), qPrintable(seen.texts.join(u'|')));
        // A message box is wide enough for its title as the desktop shows
        // it, the program's name added: a short text does not cut it.
        if (dialog >= 3) {
            const int needed = TitleRoom::width(seen.font, {title + u" — qel Folian"_qs});
            QVERIFY2(seen.width >= needed, qPrintable(u"%1 < %2"_qs.arg(seen.width).arg(needed)));
        }
    }
};

QTEST_MAIN(NoteListDialogsTest)
#include "tst_notelistdialogs.moc"
