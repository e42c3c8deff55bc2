// qf-test-labels: gui
#include "Base/AppLanguage.h"
#include "Base/Views/TitleRoom.h"
#include "Library/Views/NoteListDialogs.h"
#include "Support/OpenedFileNames.h"
#include "Support/TestEnvironment.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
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
    // A file dialog's name filters.
    QStringList nameFilters;
};

// Whether one of a file dialog's name filters (the patterns in its last
// parentheses) takes the file name, as a file dialog matches them.
bool filtersTake(const QStringList &filters, const QString &name)
{
    for (const QString &filter : filters) {
        const QString patterns = filter.section(QLatin1Char('('), -1).chopped(1);
        for (const QString &pattern : patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QRegularExpression wildcard(
                QRegularExpression::wildcardToRegularExpression(pattern));
            if (wildcard.match(name).hasMatch())
                return true;
        }
    }
    return false;
}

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
        if (const auto *files = qobject_cast<QFileDialog *>(dialog))
            seen.nameFilters = files->nameFilters();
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

    // The open and import dialogs' first filter offers exactly the files the
    // program takes from them, whatever the case of their names.
    void fileDialogsOfferTheFilesTheyTake_data() { OpenedFileNames::addRows(); }
    void fileDialogsOfferTheFilesTheyTake()
    {
        QFETCH(QString, name);
        QFETCH(bool, openDialogOrFolder);
        NoteListDialogs dialogs;
        const Seen opening = look([&] { dialogs.chooseFilesToOpen(); });
        const Seen importing = look([&] { dialogs.chooseImportFiles(); });
        QCOMPARE(opening.nameFilters.size(), 2);
        QCOMPARE(importing.nameFilters, opening.nameFilters);
        QCOMPARE(filtersTake({opening.nameFilters.first()}, name), openDialogOrFolder);
        // The second filter takes every file.
        QVERIFY(filtersTake({opening.nameFilters.last()}, name));
    }
};

QTEST_MAIN(NoteListDialogsTest)
#include "tst_notelistdialogs.moc"
