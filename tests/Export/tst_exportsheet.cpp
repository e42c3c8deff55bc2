// qf-test-labels: gui
#include "Export/ExportSaveChooser.h"
#include "Export/ExportSheetViewModel.h"
#include "Export/Exporter.h"
#include "Export/Views/ExportSheetView.h"
#include "Export/Views/FileDialogSaveChooser.h"
#include "Rendering/ThemeManager.h"
#include "Support/StdoutCapture.h"
#include "Support/TemporarySettings.h"
#include "Support/TestEnvironment.h"
#include "Support/TinyFileSystem.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// An exporter whose result the test hands in when it wants.
class ControlledExporter : public Exporter
{
public:
    using Exporter::Exporter;
    // Lets the test decide when an export ends: the result goes to the base class's finish only
    // when this is called, because run never finishes on its own.
    void complete(const ExportResult &result) { finish(result); }

    // Shared by every instance, so it holds the options of each run started anywhere in the
    // current test; init clears it, since a static outlives each test.
    static inline QList<ExportOptions> started;

protected:
    // Only records the options it was started with, and ignores the note, theme and connection, so
    // the model stays busy until the test calls complete.
    void run(const Note &, const ExportOptions &options, const Theme &, SqliteConnection *) override
    {
        started << options;
    }
};

// Records each save request and returns whatever answer the test set beforehand; the answer left
// by init stands for a cancelled save dialog in failureIsShownAndClearedByTheNextExport.
class FakeChooser : public ExportSaveChooser
{
public:
    // Notes the suggested name and format before answering, so tests can check what the model
    // asked for and how many times.
    QString chooseSavePath(const QString &suggested, ExportFormat format) override
    {
        asked << std::make_pair(suggested, format);
        return answer;
    }
    QString answer;
    QList<std::pair<QString, ExportFormat>> asked;
};

// Each call makes a new random id and the same Markdown content, so notes differ only by title; an
// empty title lets defaultsAndTitle see the placeholder title.
Note note(const QString &title)
{
    Note n;
    n.id = QUuid::createUuid();
    n.title = title;
    n.content = QStringLiteral("# Hello\n");
    return n;
}

} // namespace

// Each test gets fresh settings, themes, chooser and exporter records from init, while m_dir stays
// for the whole run.
class ExportSheetTest : public QObject
{
    Q_OBJECT
private slots:
    // Standard paths are isolated before any settings or themes are built, so the tests never
    // touch the user's own files.
    void initTestCase()
    {
        TestEnvironment::isolateStandardPaths();
        QVERIFY(m_dir.isValid());
    }

    // Rebuilding the settings for every test keeps a language changed in one test from reaching
    // the next; resetting m_chooser drops the previous answer and its recorded requests.
    void init()
    {
        m_settings = std::make_unique<TemporarySettings>();
        m_themes = std::make_unique<ThemeManager>(m_dir.filePath(QStringLiteral("themes")),
                                                  m_settings->settings(), [] { return false; });
        m_chooser = FakeChooser();
        m_exporters.clear();
        ControlledExporter::started.clear();
    }

    // Tears down in reverse order of init, so the ThemeManager, which was handed the settings,
    // goes before them.
    void cleanup()
    {
        m_themes.reset();
        m_settings.reset();
    }

    // The title follows the app language live: the same model gives the English title right after
    // the setting changes, with no new model.
    void defaultsAndTitle()
    {
        auto model = makeModel(note(QString()));
        const ExportOptions defaults = model->options();
        QCOMPARE(defaults.format, ExportFormat::pdf);
        QCOMPARE(defaults.pageSize, PageSize::a4);
        QVERIFY(defaults.includeHeaderFooter && defaults.applyTheme && defaults.embedImages);
        QVERIFY(model->showsPdfOptions() && model->showsGeneralOptions());
        QVERIFY(!model->isExporting());
        QCOMPARE(model->title(), QStringLiteral("Eksport \"Bez tytułu\""));
        m_settings->settings().setAppLanguage(QStringLiteral("en"));
        QCOMPARE(model->title(), QStringLiteral("Export \"Untitled\""));
        QCOMPARE(model->suggestedFileName(ExportFormat::pdf), QStringLiteral("Untitled.pdf"));
        // Only slashes become dashes: "a/b/../c" keeps its dots and gives "a-b-..-c", plus the
        // extension of the format asked for.
        QCOMPARE(makeModel(note(QStringLiteral("a/b/../c")))->suggestedFileName(ExportFormat::txt),
                 QStringLiteral("a-b-..-c.txt"));
    }

    // One row per format: whether PDF options and general options are shown, and what "apply
    // theme" becomes once the format is chosen.
    void formatChoices_data()
    {
        QTest::addColumn<ExportFormat>("format");
        QTest::addColumn<bool>("pdfOptions");
        QTest::addColumn<bool>("generalOptions");
        QTest::addColumn<bool>("applyTheme");
        QTest::newRow("PDF") << ExportFormat::pdf << true << true << true;
        QTest::newRow("HTML") << ExportFormat::html << false << true << true;
        QTest::newRow("EPUB") << ExportFormat::epub << false << true << false;
        QTest::newRow("Plain Text") << ExportFormat::txt << false << false << true;
    }

    // Choosing a format sets "apply theme" (off for EPUB only), also when the
    // user had changed it, and shows only the format's options.
    void formatChoices()
    {
        QFETCH(ExportFormat, format);
        QFETCH(bool, pdfOptions);
        QFETCH(bool, generalOptions);
        QFETCH(bool, applyTheme);
        auto model = makeModel(note(QStringLiteral("T")));
        // Starting from a different format makes the later setFormat a real change: EPUB starts
        // from HTML, every other row starts from EPUB.
        model->setFormat(format == ExportFormat::epub ? ExportFormat::html : ExportFormat::epub);
        // Setting the opposite of the expected value shows that choosing the format overrides what
        // the user set.
        model->setApplyTheme(!applyTheme);
        model->setFormat(format);
        QCOMPARE(model->options().applyTheme, applyTheme);
        QCOMPARE(model->showsPdfOptions(), pdfOptions);
        QCOMPARE(model->showsGeneralOptions(), generalOptions);

        // Released so the unique_ptr does not also delete the model when the test returns; the
        // view gets the raw pointer.
        ExportSheetView view(model.release());
        // isVisible is true only for a shown widget whose ancestors are all shown, so the view
        // must be shown before the checks below.
        view.show();
        QCOMPARE(view.findChild<QWidget *>(QStringLiteral("pdfOptions"))->isVisible(), pdfOptions);
        QCOMPARE(view.findChild<QWidget *>(QStringLiteral("generalOptions"))->isVisible(),
                 generalOptions);
        QCOMPARE(view.findChild<QCheckBox *>(QStringLiteral("applyTheme"))->isChecked(),
                 applyTheme);
        QVERIFY(view.findChild<QRadioButton *>(QStringLiteral("format-") +
                                               ExportFormatValues::fileExtension(format))
                    ->isChecked());
    }

    // The header-and-footer switch sits with the PDF options, starts on, is
    // kept in the options and follows the interface language.
    void headerFooterSwitch()
    {
        // The model starts with the default options, so the PDF options and the header-and-footer
        // box are visible.
        ExportSheetView view(makeModel(note(QStringLiteral("T"))).release());
        view.show();
        auto *box = view.findChild<QCheckBox *>(QStringLiteral("includeHeaderFooter"));
        QVERIFY(box);
        QVERIFY(box->isVisible() && box->isChecked());
        // With the language left as init set it, the box shows the Polish text.
        QCOMPARE(box->text(), QStringLiteral("Nagłówek i stopka"));
        // Inside the PDF options group, the box is hidden together with that group.
        QVERIFY(view.findChild<QWidget *>(QStringLiteral("pdfOptions"))->isAncestorOf(box));

        // The binding runs both ways: a click changes the model's options, and the model's setter
        // checks the box again.
        box->click();
        QVERIFY(!view.viewModel()->options().includeHeaderFooter);
        view.viewModel()->setIncludeHeaderFooter(true);
        QVERIFY(box->isChecked());

        m_settings->settings().setAppLanguage(QStringLiteral("en"));
        // The view's texts are updated on a LanguageChange event, which the test sends itself
        // after changing the setting.
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(&view, &change);
        QCOMPARE(box->text(), QStringLiteral("Include header/footer"));

        // HTML hides the PDF options group, and with it the box.
        view.viewModel()->setFormat(ExportFormat::html);
        QVERIFY(!box->isVisible());
    }

    // The chooser is asked only after the exporter delivers its bytes, with a name made from the
    // title and format, for example "Notes" and TXT give "Notes.txt".
    void successfulExportWritesTheFileAndCloses()
    {
        auto model = makeModel(note(QStringLiteral("Notes")));
        const QString path = m_dir.filePath(QStringLiteral("out.txt"));
        m_chooser.answer = path;
        model->setFormat(ExportFormat::txt);
        QSignalSpy dismissed(model.get(), &ExportSheetViewModel::dismissRequested);
        model->performExport();
        // The model stays busy because ControlledExporter never finishes until complete is called.
        QVERIFY(model->isExporting());
        QCOMPARE(ControlledExporter::started.size(), 1);
        m_exporters.last()->complete(ExportResult::success("bytes"));
        // Polls the event loop, since the result may reach the model only after queued events run.
        QTRY_VERIFY(!model->isExporting());
        QCOMPARE(dismissed.count(), 1);
        QCOMPARE(m_chooser.asked.size(), 1);
        QCOMPARE(m_chooser.asked.first().first, QStringLiteral("Notes.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("bytes"));
    }

    // The options cannot change while an export runs: PDF bytes are saved as
    // a PDF even when the user clicks another format meanwhile.
    void optionsAreFrozenWhileExporting()
    {
        auto model = makeModel(note(QStringLiteral("Frozen")));
        m_chooser.answer = m_dir.filePath(QStringLiteral("frozen.pdf"));
        model->performExport();
        // The spy is made after the export has started, so it counts only the setters called while
        // the model is busy.
        QSignalSpy changed(model.get(), &ExportSheetViewModel::optionsChanged);
        model->setFormat(ExportFormat::txt);
        model->setApplyTheme(false);
        model->setPageSize(PageSize::a5);
        QCOMPARE(changed.count(), 0);
        // The options still equal a default ExportOptions, that is PDF with all switches on, as
        // defaultsAndTitle shows.
        QCOMPARE(model->options(), ExportOptions());
        // A second export while one runs starts no new exporter: started stays at one.
        model->performExport();
        QCOMPARE(ControlledExporter::started.size(), 1);
        m_exporters.last()->complete(ExportResult::success("%PDF-"));
        QTRY_VERIFY(!model->isExporting());
        // The save request uses the format frozen at start, so the PDF bytes get a ".pdf" name.
        QCOMPARE(m_chooser.asked.first().second, ExportFormat::pdf);
        QCOMPARE(m_chooser.asked.first().first, QStringLiteral("Frozen.pdf"));
    }

    void failureIsShownAndClearedByTheNextExport()
    {
        auto model = makeModel(note(QStringLiteral("F")));
        model->performExport();
        m_exporters.last()->complete(
            ExportResult::failure(QStringLiteral("EPUB creation failed: x")));
        QTRY_VERIFY(!model->isExporting());
        // The exporter's failure text is shown exactly as given, and no save dialog is opened for
        // it.
        QCOMPARE(model->errorMessage(), QStringLiteral("EPUB creation failed: x"));
        QVERIFY(m_chooser.asked.isEmpty());
        // Starting again clears the old error at once, before the new result arrives.
        model->performExport();
        QCOMPARE(model->errorMessage(), QString());
        // Cancelling the save dialog leaves the sheet open and quiet.
        QSignalSpy dismissed(model.get(), &ExportSheetViewModel::dismissRequested);
        // m_chooser.answer was never set in this test, so this success behaves as a cancelled save
        // dialog.
        m_exporters.last()->complete(ExportResult::success("x"));
        QTRY_VERIFY(!model->isExporting());
        QCOMPARE(m_chooser.asked.size(), 1);
        QCOMPARE(dismissed.count(), 0);
        QCOMPARE(model->errorMessage(), QString());
    }

    // Cancel stops waiting: the exporter goes, and its result can reach
    // neither the model nor a save dialog.
    void cancelWhileBusy()
    {
        auto model = makeModel(note(QStringLiteral("C")));
        model->performExport();
        // A QPointer turns null when the exporter is deleted; QTRY_VERIFY waits, since that
        // deletion may happen through the event loop.
        QPointer<ControlledExporter> exporter = m_exporters.last();
        QSignalSpy dismissed(model.get(), &ExportSheetViewModel::dismissRequested);
        // cancel emits dismissRequested at once and ends the busy state before any result arrives.
        model->cancel();
        QCOMPARE(dismissed.count(), 1);
        QVERIFY(!model->isExporting());
        QTRY_VERIFY(exporter.isNull());
        QVERIFY(m_chooser.asked.isEmpty());

        // Through the dialog: Escape cancels a running export and closes.
        auto *viewModel = makeModel(note(QStringLiteral("D"))).release();
        // The view gets the model released above as a raw pointer.
        ExportSheetView view(viewModel);
        view.show();
        // Key presses go to the window only once it is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Return starts the export from the view, which then disables the export button and the
        // option groups while it runs.
        QTest::keyClick(&view, Qt::Key_Return);
        QVERIFY(viewModel->isExporting());
        QVERIFY(!view.findChild<QPushButton *>(QStringLiteral("exportButton"))->isEnabled());
        QVERIFY(!view.findChild<QWidget *>(QStringLiteral("pdfOptions"))->isEnabled());
        QPointer<ControlledExporter> running = m_exporters.last();
        // Escape both cancels the running export and hides the view, so the exporter's result
        // never reaches a save dialog.
        QTest::keyClick(&view, Qt::Key_Escape);
        QVERIFY(!view.isVisible());
        QTRY_VERIFY(running.isNull());
        QVERIFY(m_chooser.asked.isEmpty());
    }

    // A write that fails is shown, and the file already there stays whole.
    void failedWriteIsShownAndKeepsTheOldFile()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString existing = QDir(folder.path()).filePath(QStringLiteral("old.html"));
        QFile old(existing);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old contents");
        old.close();
        // With read and execute but no write right, no new entry can be made in the folder, so the
        // export cannot be written there.
        QVERIFY(
            QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        // The superuser may write into any folder: there, a folder that is a
        // file in the way makes the write fail instead.
        m_chooser.answer = ::geteuid() == 0 ? existing + QStringLiteral("/new.html") : existing;

        auto model = makeModel(note(QStringLiteral("W")));
        model->setFormat(ExportFormat::html);
        QSignalSpy dismissed(model.get(), &ExportSheetViewModel::dismissRequested);
        model->performExport();
        m_exporters.last()->complete(ExportResult::success("new contents"));
        QTRY_VERIFY(!model->isExporting());
        // Write rights come back before the checks, so a failing check that returns early still
        // leaves a folder that QTemporaryDir can remove.
        QFile::setPermissions(folder.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ExeOwner);
        QVERIFY(!model->errorMessage().isEmpty());
        QCOMPARE(dismissed.count(), 0);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old contents"));
        // Only old.html is listed, so the failed write left no other file behind.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"old.html"});
    }

    // A write the system refuses is told with the file's path and the cause
    // in the interface language, not in the system's English words.
    void aRefusedWriteNamesTheFileAndTheCause_data()
    {
        // Each row gives a situation, the app language and the expected message with %1 and %2 to
        // be filled in.
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("message"); // %1 the file, %2 its folder
        QTest::newRow("a folder that does not exist")
            << "no folder"
            << "pl"
            << "Nie udało się zapisać eksportu „%1”: folder „%2” nie istnieje.";
        QTest::newRow("a folder that does not exist, English")
            << "no folder"
            << "en"
            << "The export could not be saved as “%1”: the folder “%2” does not exist.";
        QTest::newRow("a full disk")
            << "full"
            << "pl"
            << "Nie udało się zapisać eksportu „%1”: na dysku zabrakło miejsca na „out.txt”.";
        QTest::newRow("a full disk, English")
            << "full"
            << "en"
            << "The export could not be saved as “%1”: the disk has no room left for "
               "“out.txt”.";
    }
    void aRefusedWriteNamesTheFileAndTheCause()
    {
        QFETCH(QString, situation);
        QFETCH(QString, language);
        QFETCH(QString, message);
        // The language is set before the model is made and stays set through the write.
        m_settings->settings().setAppLanguage(language);
        QTemporaryDir folder;
        std::unique_ptr<TinyFileSystem> disk;
        // Left as is, the path lies in a "gone" folder that is never created, which gives the
        // missing-folder case.
        QString path = folder.filePath(QStringLiteral("gone/out.txt"));
        if (situation == QLatin1String("full")) {
            // The "full" rows write into a TinyFileSystem after fill(), and the row is skipped
            // when that file system could not be mounted.
            disk = std::make_unique<TinyFileSystem>();
            if (!disk->isMounted())
                QSKIP("needs the right to mount a small file system");
            disk->fill();
            path = disk->filePath(QStringLiteral("out.txt"));
        }
        m_chooser.answer = path;

        auto model = makeModel(note(QStringLiteral("F")));
        model->setFormat(ExportFormat::txt);
        // Output is captured from before the export starts, so the logged system message can be
        // searched afterwards.
        StdoutCapture output;
        model->performExport();
        // 64 * 1024 = 65536 bytes, so the write needs real room on the filled disk.
        m_exporters.last()->complete(ExportResult::success(QByteArray(64 * 1024, 'x')));
        QTRY_VERIFY(!model->isExporting());
        // %1 is the full path and %2 its absolute folder, for example ".../gone/out.txt" and
        // ".../gone".
        QCOMPARE(model->errorMessage(), message.arg(path, QFileInfo(path).absolutePath()));
        // A refused write must leave no partial file at the path.
        QVERIFY(!QFileInfo::exists(path));
        // The system's own words are kept in the log.
        QVERIFY2(output.text().contains(situation == QLatin1String("full")
                                            ? QLatin1String("No space left on device")
                                            : QLatin1String("No such file or directory")),
                 qPrintable(output.text()));
    }

    // Only a regular file is replaced by an export: a pipe, a link to a
    // device or a folder at the chosen place is refused, left as it was,
    // with a message in the interface language, and the dialog stays open.
    void chosenPathThatIsNoRegularFileIsRefused_data()
    {
        // One row per kind of entry that is not a regular file, with the languages spread across
        // the rows.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("language");
        QTest::newRow("pipe") << "fifo"
                              << "pl";
        QTest::newRow("link to a device") << "device link"
                                          << "en";
        QTest::newRow("folder") << "folder"
                                << "pl";
    }

    void chosenPathThatIsNoRegularFileIsRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, language);
        m_settings->settings().setAppLanguage(language);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = QDir(folder.path()).filePath(QStringLiteral("out.txt"));
        // A FIFO with mode 0600, a symbolic link to /dev/null, or a folder is made at the exact
        // path the chooser will return.
        if (kind == QStringLiteral("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == QStringLiteral("device link"))
            QVERIFY(QFile::link(QStringLiteral("/dev/null"), path));
        else
            QVERIFY(QDir().mkdir(path));
        m_chooser.answer = path;

        auto model = makeModel(note(QStringLiteral("F")));
        model->setFormat(ExportFormat::txt);
        QSignalSpy dismissed(model.get(), &ExportSheetViewModel::dismissRequested);
        model->performExport();
        m_exporters.last()->complete(ExportResult::success("text"));
        QTRY_VERIFY(!model->isExporting());
        QCOMPARE(dismissed.count(), 0);
        // Only the start is compared, and the quote marks differ between the two languages.
        const QString expected = language == QStringLiteral("pl")
            ? QStringLiteral("„out.txt” nie jest zwykłym plikiem")
            : QStringLiteral("“out.txt” is not a regular file");
        QVERIFY2(model->errorMessage().startsWith(expected), qPrintable(model->errorMessage()));

        struct stat status {};
        // lstat, not stat, so the link itself is checked and not /dev/null.
        QCOMPARE(::lstat(QFile::encodeName(path).constData(), &status), 0);
        if (kind == QStringLiteral("fifo"))
            QVERIFY(S_ISFIFO(status.st_mode));
        else if (kind == QStringLiteral("device link"))
            QCOMPARE(QFile::symLinkTarget(path), QStringLiteral("/dev/null"));
        else
            QVERIFY(S_ISDIR(status.st_mode));
        // System and Hidden make the listing include the FIFO and the link, so it proves nothing
        // else was created next to out.txt.
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden),
                 QStringList{"out.txt"});

        // A regular file there is replaced as before.
        const QString file = QDir(folder.path()).filePath(QStringLiteral("plain.txt"));
        // An empty regular file made beside the refused entry.
        QFile existing(file);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.close();
        m_chooser.answer = file;
        // The same model is used after the refusal, so the refusal left it able to export again.
        model->performExport();
        m_exporters.last()->complete(ExportResult::success("text"));
        // The spy has counted since the first export, so one means only this export closed the
        // sheet.
        QTRY_COMPARE(dismissed.count(), 1);
        QVERIFY(existing.open(QIODevice::ReadOnly));
        QCOMPARE(existing.readAll(), QByteArray("text"));
    }

    void dialogShowsTheErrorInBothLanguages()
    {
        m_settings->settings().setAppLanguage(QStringLiteral("en"));
        auto *model = makeModel(note(QStringLiteral("Q"))).release();
        ExportSheetView view(model);
        view.show();
        QCOMPARE(view.findChild<QPushButton *>(QStringLiteral("exportButton"))->text(),
                 QStringLiteral("Export"));
        auto *error = view.findChild<QLabel *>(QStringLiteral("errorMessage"));
        // With no error the label is hidden, and it appears once a failure is reported.
        QVERIFY(!error->isVisible());
        model->performExport();
        m_exporters.last()->complete(
            ExportResult::failure(QStringLiteral("Failed to encode content")));
        QTRY_VERIFY(error->isVisible());
        QCOMPARE(error->text(), QStringLiteral("Failed to encode content"));
        m_settings->settings().setAppLanguage(QStringLiteral("pl"));
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(&view, &change);
        // After the LanguageChange event the button and checkbox texts are in Polish, while the
        // error text set earlier is not compared again.
        QCOMPARE(view.findChild<QPushButton *>(QStringLiteral("exportButton"))->text(),
                 QStringLiteral("Eksportuj"));
        QCOMPARE(view.findChild<QCheckBox *>(QStringLiteral("applyTheme"))->text(),
                 QStringLiteral("Zastosuj bieżący motyw"));
    }

    // The save dialog opens in an existing folder: the one the last export
    // went to (also in a later run), else the documents folder, else home;
    // never the folder the program happened to be started from.
    void saveDialogOpensWhereTheLastExportWent()
    {
        QTemporaryDir home;
        QTemporaryDir startedFrom;
        // HOME and the working folder are changed for this test; the scope guard below restores
        // both even when a check returns early.
        const QByteArray oldHome = qgetenv("HOME");
        const QString oldCurrent = QDir::currentPath();
        qputenv("HOME", home.path().toUtf8());
        QVERIFY(QDir::setCurrent(startedFrom.path()));
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", oldHome);
            QDir::setCurrent(oldCurrent);
        });
        // Canonical paths make two spellings of one folder compare equal.
        const auto canonical = [](const QString &path) {
            return QFileInfo(path).canonicalFilePath();
        };
        // Opens the dialog, notes the folder it shows, then types `answer`
        // into it and accepts, or cancels when there is none.
        const auto ask = [&](Settings &settings, const QString &answer) {
            QString shown;
            // chooseSavePath blocks in the modal dialog, so a timer firing every 10 ms inside that
            // dialog's event loop is what finds and drives it.
            QTimer poll;
            poll.setInterval(10);
            connect(&poll, &QTimer::timeout, this, [&] {
                auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                if (!dialog)
                    return;
                // Stopped at once so the dialog is handled only one time.
                poll.stop();
                shown = canonical(dialog->directory().absolutePath());
                if (answer.isEmpty()) {
                    dialog->reject();
                } else {
                    dialog->selectFile(answer);
                    // accept is called by name through the meta-object, which reaches
                    // QFileDialog's own accept override.
                    QMetaObject::invokeMethod(dialog, "accept");
                }
            });
            poll.start();
            // Each call builds a fresh chooser on the given settings with no parent widget.
            FileDialogSaveChooser chooser(settings, nullptr);
            const QString chosen = chooser.chooseSavePath(u"Note.pdf"_qs, ExportFormat::pdf);
            return std::make_pair(shown, chosen);
        };

        // No documents folder: home.
        QCOMPARE(ask(m_settings->settings(), QString()).first, canonical(home.path()));
        // A cancelled dialog stores no export folder.
        QVERIFY(m_settings->settings().exportFolder().isEmpty());
        // Once a Documents folder exists under HOME, it is preferred over HOME itself.
        QVERIFY(QDir(home.path()).mkdir(u"Documents"_qs));
        QCOMPARE(ask(m_settings->settings(), QString()).first,
                 canonical(home.filePath(u"Documents"_qs)));

        // An export to another folder: the next dialog opens there, also
        // with the settings read again by a later run.
        QVERIFY(QDir(startedFrom.path()).mkdir(u"out"_qs));
        // The target lies in a folder under the working folder, which the dialog never opened in
        // by itself.
        const QString target = startedFrom.filePath(u"out/Note.pdf"_qs);
        // The accepted path comes back, and its folder is the one created for it.
        QCOMPARE(canonical(QFileInfo(ask(m_settings->settings(), target).second).absolutePath()),
                 canonical(startedFrom.filePath(u"out"_qs)));
        // A new Settings read from the same file stands for a later run and must see the stored
        // folder.
        Settings later(m_settings->path());
        QCOMPARE(ask(later, QString()).first, canonical(startedFrom.filePath(u"out"_qs)));

        // That folder gone: the documents folder again.
        QVERIFY(QDir(startedFrom.filePath(u"out"_qs)).removeRecursively());
        // A stored folder that no longer exists falls back to Documents, not to the working
        // folder.
        QCOMPARE(ask(later, QString()).first, canonical(home.filePath(u"Documents"_qs)));
    }

private:
    // The exporter factory ignores the format and makes a new ControlledExporter for every export,
    // keeping it in m_exporters; the chooser is passed by reference, so answers set after
    // makeModel still count.
    std::unique_ptr<ExportSheetViewModel> makeModel(const Note &n)
    {
        return std::make_unique<ExportSheetViewModel>(
            n, *m_themes, nullptr,
            [this](ExportFormat) {
                auto *exporter = new ControlledExporter;
                m_exporters << exporter;
                return exporter;
            },
            m_chooser);
    }

    // One temporary folder for the whole run, holding the themes folder and several output files.
    QTemporaryDir m_dir;
    std::unique_ptr<TemporarySettings> m_settings;
    std::unique_ptr<ThemeManager> m_themes;
    FakeChooser m_chooser;
    // QPointers read null once an exporter is deleted, which the cancel tests rely on.
    QList<QPointer<ControlledExporter>> m_exporters;
};

// Builds the application object the widget tests need and runs each private slot as a test, with
// init and cleanup around each one.
QTEST_MAIN(ExportSheetTest)

#include "tst_exportsheet.moc"
