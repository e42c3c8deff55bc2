// qf-test-labels: gui
#include "Base/Views/FileManagerReveal.h"
#include "Platform/FileManager.h"
#include "Support/TemporarySettings.h"
#include "Support/TestEnvironment.h"

#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <memory>

namespace {

// A desktop where no file manager answers and the opener finds nothing for
// a folder, or one where a file manager shows the file; each answers a
// moment later, as the desktop does.
FileManager desktop(bool answers)
{
    return FileManager(
        [answers](const QUrl &, std::function<void(bool)> answered) {
            QTimer::singleShot(0, [answered, answers] { answered(answers); });
        },
        [](const QString &, const QStringList &, std::function<void(int)> ended) {
            QTimer::singleShot(0, [ended] { ended(3); });
        },
        [](const QUrl &) { return false; });
}

QList<QMessageBox *> alerts(QWidget &window)
{
    return window.findChildren<QMessageBox *>(QStringLiteral("fileManagerUnavailable"));
}

} // namespace

// "Show in File Manager" says so, in the interface language and with where
// the file is, when nothing on the desktop could show it; it says nothing
// when the file was shown.
class FileManagerRevealTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    void nothingToShowItIsTold_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("detail");
        QTest::newRow("Polish") << u"pl"_qs
                                << u"Nie udało się pokazać pliku: nie odpowiedział żaden "
                                   "menedżer plików ani program otwierający foldery."_qs
                                << u"Plik znajduje się tutaj:\n/tmp/<b>notatki</b>/a.md"_qs;
        QTest::newRow("English") << u"en"_qs
                                 << u"The file could not be shown: no file manager or folder "
                                    "opener answered."_qs
                                 << u"The file is here:\n/tmp/<b>notatki</b>/a.md"_qs;
    }
    void nothingToShowItIsTold()
    {
        QFETCH(QString, language);
        TemporarySettings temporary;
        temporary.settings().setAppLanguage(language);
        QWidget window;
        window.show();
        // One file shown, then one that nothing could show: the one alert
        // is the second's.
        FileManagerReveal::reveal(u"/tmp/shown.md"_qs, &window, desktop(true));
        FileManagerReveal::reveal(u"/tmp/<b>notatki</b>/a.md"_qs, &window, desktop(false));
        QVERIFY(alerts(window).isEmpty());
        QTRY_COMPARE(alerts(window).size(), 1);
        QMessageBox *box = alerts(window).first();
        QTRY_VERIFY(box->isVisible());
        QFETCH(QString, text);
        QFETCH(QString, detail);
        QCOMPARE(box->text(), text);
        QCOMPARE(box->informativeText(), detail);
        // A path is shown as it is written, never as markup.
        QCOMPARE(box->textFormat(), Qt::PlainText);
        auto *detailLabel = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
        QVERIFY(detailLabel);
        QVERIFY(detailLabel->textFormat() == Qt::PlainText ||
                !Qt::mightBeRichText(detailLabel->text()));
        box->accept();
        QTRY_VERIFY(alerts(window).isEmpty());
    }

    // A window gone before the desktop answered gets no alert.
    void aWindowGoneHearsNothing()
    {
        auto window = std::make_unique<QWidget>();
        QPointer<QWidget> watched(window.get());
        bool answered = false;
        const FileManager late(
            [&answered](const QUrl &, std::function<void(bool)> answer) {
                QTimer::singleShot(0, [&answered, answer] {
                    answer(false);
                    answered = true;
                });
            },
            nullptr, nullptr);
        FileManagerReveal::reveal(u"/tmp/a.md"_qs, window.get(), late);
        window.reset();
        QTRY_VERIFY(answered);
        QVERIFY(!watched);
    }
};

QTEST_MAIN(FileManagerRevealTest)

#include "tst_filemanagerreveal.moc"
