// qf-test-labels: gui webengine
#include "App/GuideSection.h"
#include "App/MarkdownGuideViewModel.h"
#include "App/Views/MarkdownGuideView.h"
#include "Platform/Views/PageSchemeHandler.h"
#include "Preview/PreviewViewCoordinator.h"
#include "Preview/Views/PreviewView.h"
#include "Preview/Views/WebEnginePreview.h"
#include "Rendering/ThemeManager.h"
#include "Support/PreviewViewCoordinatorProbe.h"
#include "Support/TemporarySettings.h"
#include "Support/TestEnvironment.h"

#include <QApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QtTest>

#include <memory>
#include <optional>

// init() gives each test new settings, a new empty themes folder and a new ThemeManager, and
// cleanup() drops them, so a language or theme set by one test never reaches the next.
class MarkdownGuideViewTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TemporarySettings> settings;
    std::unique_ptr<QTemporaryDir> themesDir;
    // Built on the folder and settings above, so it has to be destroyed before them.
    std::unique_ptr<ThemeManager> themes;

    // The page the guide should hand its preview: the section's sample in the theme current at
    // call time, so call it after any theme change.
    QString expectedPage(GuideSection section) const
    {
        return MarkdownGuideViewModel::page(section.markdown(), themes->currentTheme());
    }

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    void init()
    {
        settings = std::make_unique<TemporarySettings>();
        themesDir = std::make_unique<QTemporaryDir>();
        // The last argument is a callback that always answers false.
        themes = std::make_unique<ThemeManager>(themesDir->path(), settings->settings(),
                                                [] { return false; });
    }

    void cleanup()
    {
        // Reverse of creation order: the manager goes before the folder and settings it was built
        // on.
        themes.reset();
        themesDir.reset();
        settings.reset();
    }

    void opensAtHeadingsInPolish()
    {
        MarkdownGuideView view(*themes);
        // Fresh settings give the Polish title and topic names.
        QCOMPARE(view.windowTitle(), QStringLiteral("Przewodnik Markdown"));
        QCOMPARE(view.sectionList()->count(), 12);
        QCOMPARE(view.sectionList()->currentRow(), 0);
        QCOMPARE(view.sectionList()->item(0)->text(), QStringLiteral("Nagłówki"));
        QCOMPARE(view.sourceView()->toPlainText(), GuideSection(GuideSection::headings).markdown());
        QVERIFY(view.sourceView()->isReadOnly());
        // The probe reads the last full page handed to the preview's coordinator; it must equal
        // the page the view model builds for the headings in the current theme.
        QCOMPARE(PreviewViewCoordinatorProbe::lastFullHTML(*view.previewView()->coordinator()),
                 expectedPage(GuideSection::headings));
        QVERIFY(view.minimumWidth() >= 800 && view.minimumHeight() >= 500);
        // Every topic has an icon, from the bundled drawings where the
        // desktop's icon theme has none (as here).
        for (int row = 0; row < view.sectionList()->count(); ++row)
            QVERIFY2(!view.sectionList()->item(row)->icon().pixmap(16, 16).isNull(),
                     qPrintable(QString::number(row)));
    }

    void renderedPanePaintsWhenTheWindowFirstOpens()
    {
        MarkdownGuideView view(*themes);
        view.resize(900, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The web engine's first page load can be slow, hence the 30-second limit before any pixel
        // is read.
        QTRY_VERIFY_WITH_TIMEOUT(
            PreviewViewCoordinatorProbe::initialLoadDone(*view.previewView()->coordinator()),
            30000);
        // The six headings, dark on the light theme's page, without another
        // topic chosen or the window resized first.
        auto darkPixels = [&view] {
            // Counts pixels darker than 100 on the 0–255 gray scale in a grab of the preview
            // widget; more than 500 of them means text has been painted.
            const QImage image = view.previewView()->grab().toImage();
            int count = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x)
                    count += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
            }
            return count;
        };
        // Retried for up to 15 seconds, with no topic change or resize in between.
        QTRY_VERIFY_WITH_TIMEOUT(darkPixels() > 500, 15000);
    }

    void selectedTopicKeepsAVisibleIcon()
    {
        MarkdownGuideView view(*themes);
        const QPalette palette = view.sectionList()->palette();
        const QColor selection = palette.color(QPalette::Highlight);
        // The icon is drawn in Selected mode, as it looks on the highlighted first row, and
        // compared with the list's Highlight colour.
        const QImage icon =
            view.sectionList()->currentItem()->icon().pixmap(16, 16, QIcon::Selected).toImage();
        // Some pixel of the icon stands out from the selection colour.
        int best = 0;
        for (int y = 0; y < icon.height(); ++y) {
            for (int x = 0; x < icon.width(); ++x) {
                const QColor pixel = icon.pixelColor(x, y);
                // Only nearly opaque pixels count, since see-through ones show the background
                // rather than their own colour.
                if (pixel.alpha() > 200)
                    best = std::max(best, std::abs(qGray(pixel.rgb()) - qGray(selection.rgb())));
            }
        }
        // At least one pixel must differ by more than 80.
        QVERIFY2(best > 80, qPrintable(QString::number(best)));
    }

    void sourceAndRenderingShareTheWidth()
    {
        MarkdownGuideView view(*themes);
        view.resize(900, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const int source = view.sourceView()->width();
        const int rendered = view.previewView()->width();
        // At 900 wide, the two panes may differ by at most 20 pixels.
        QVERIFY2(qAbs(source - rendered) <= 20,
                 qPrintable(QStringLiteral("%1 / %2").arg(source).arg(rendered)));
        // Long sample lines wrap: the source never scrolls sideways.
        view.sectionList()->setCurrentRow(int(GuideSection::images));
        // The images sample has long lines; the source must wrap them rather than show a
        // horizontal scroll bar.
        QVERIFY(!view.sourceView()->horizontalScrollBar()->isVisible());
    }

    // The shortcut table, at the window's default size, fits its pane: the
    // page never scrolls sideways and the table's box has nothing hidden.
    void shortcutTableFitsTheDefaultWidth()
    {
        MarkdownGuideView view(*themes);
        view.resize(900, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.sectionList()->setCurrentRow(int(GuideSection::tables));
        QTRY_VERIFY_WITH_TIMEOUT(
            PreviewViewCoordinatorProbe::initialLoadDone(*view.previewView()->coordinator()),
            30000);
        // One question at a time; an answer that comes late finds its box.
        const auto measure = [&view] {
            // The callback holds its own share of this storage, so the answer outlives this call
            // of the lambda.
            auto answer = std::make_shared<std::optional<QString>>();
            // Returns five space-separated values: the page's scroll and client widths, the table
            // box's scroll and client widths, and the text of the sixth row's second cell. Until
            // the table and its box exist with at least seven rows, it returns an empty string.
            view.previewView()->webView()->page()->runJavaScript(
                QStringLiteral("(function(){var t=document.querySelector('table');"
                               "var b=document.querySelector('.guide-table');"
                               "if(!t||!b||t.rows.length<7)return '';"
                               "return [document.documentElement.scrollWidth,"
                               "document.documentElement.clientWidth,b.scrollWidth,"
                               "b.clientWidth,t.rows[5].cells[1].textContent].join(' ');})()"),
                [answer](const QVariant &value) { *answer = value.toString(); });
            // Waits up to 10 seconds for the callback; with no answer, the empty string makes the
            // outer retry ask again.
            if (!QTest::qWaitFor([answer] { return answer->has_value(); }, 10000))
                return QString();
            return **answer;
        };
        QString widths;
        // Retried for up to 20 seconds while the script answers empty, that is, until the table is
        // in the page.
        QTRY_VERIFY_WITH_TIMEOUT(!(widths = measure()).isEmpty(), 20000);
        const QStringList parts = widths.split(QLatin1Char(' '));
        QCOMPARE(parts.size(), 5);
        // A scroll width no greater than the client width means nothing overflows sideways; e.g.
        // 860 against 860 passes, while 900 against 860 fails.
        QVERIFY2(parts[0].toInt() <= parts[1].toInt(), qPrintable(widths));
        QVERIFY2(parts[2].toInt() <= parts[3].toInt(), qPrintable(widths));
        // The cell is checked by its text, so reordering the sample's table rows breaks this line.
        QCOMPARE(parts[4], QStringLiteral("Ctrl+Alt+1"));
    }

    // Like other secondary windows on this desktop, Ctrl+W and Esc close it.
    void closesWithTheDesktopsKeys_data()
    {
        QTest::addColumn<QKeySequence>("keys");
        QTest::newRow("Ctrl+W") << QKeySequence(Qt::CTRL | Qt::Key_W);
        QTest::newRow("Esc") << QKeySequence(Qt::Key_Escape);
    }
    void closesWithTheDesktopsKeys()
    {
        QFETCH(QKeySequence, keys);
        // From the topic list and from the sample's text alike.
        for (int place = 0; place < 2; ++place) {
            // The QPointer turns null once the window is deleted, which WA_DeleteOnClose makes
            // happen on close.
            QPointer<MarkdownGuideView> window(openWindow());
            QVERIFY(QTest::qWaitForWindowActive(window));
            QWidget *focus = place == 0 ? static_cast<QWidget *>(window->sectionList())
                                        : static_cast<QWidget *>(window->sourceView());
            focus->setFocus();
            QTRY_VERIFY(focus->hasFocus());
            QTest::keySequence(focus, keys);
            // A closed window is freed, so the pointer going null proves the keys closed it.
            QTRY_VERIFY(window.isNull());
        }
    }

    void followsTheInterfaceLanguage()
    {
        // The language is set before the view exists, so it starts in English.
        settings->settings().setAppLanguage(QStringLiteral("en"));
        MarkdownGuideView view(*themes);
        QCOMPARE(view.windowTitle(), QStringLiteral("Markdown Guide"));
        QCOMPARE(view.sectionList()->item(0)->text(), QStringLiteral("Headings"));
        QCOMPARE(view.sectionList()->item(11)->text(), QStringLiteral("Full Example"));

        settings->settings().setAppLanguage(QStringLiteral("pl"));
        // Switching back while the view is open must retitle it without reopening; QTRY allows the
        // update to arrive after the call.
        QTRY_COMPARE(view.windowTitle(), QStringLiteral("Przewodnik Markdown"));
        QCOMPARE(view.sectionList()->item(11)->text(), QStringLiteral("Pełny przykład"));
    }

    void selectingATopicShowsItsSampleAndRendering()
    {
        MarkdownGuideView view(*themes);
        view.show();
        QTRY_VERIFY_WITH_TIMEOUT(
            PreviewViewCoordinatorProbe::initialLoadDone(*view.previewView()->coordinator()),
            30000);

        // Row 3 is taskLists in allCases order.
        view.sectionList()->setCurrentRow(3);
        QCOMPARE(view.viewModel().selectedSection(), GuideSection(GuideSection::taskLists));
        QCOMPARE(view.sourceView()->toPlainText(),
                 GuideSection(GuideSection::taskLists).markdown());
        QCOMPARE(PreviewViewCoordinatorProbe::lastFullHTML(*view.previewView()->coordinator()),
                 expectedPage(GuideSection::taskLists));

        // Waits again for the load before the page's checkboxes are queried.
        QTRY_VERIFY_WITH_TIMEOUT(
            PreviewViewCoordinatorProbe::initialLoadDone(*view.previewView()->coordinator()),
            30000);
        int boxes = -1;
        view.previewView()->webView()->page()->runJavaScript(
            QStringLiteral("document.querySelectorAll('input[type=checkbox][disabled]').length"),
            [&boxes](const QVariant &value) { boxes = value.toInt(); });
        // Six disabled boxes, the same count the rendering gives without a window.
        QTRY_COMPARE_WITH_TIMEOUT(boxes, 6, 10000);
    }

    void themeChangeRendersAgain()
    {
        MarkdownGuideView view(*themes);
        // Row 9 is tables; the theme change alone must rebuild that page in the dark theme.
        view.sectionList()->setCurrentRow(9);
        themes->setCurrentTheme(Theme::dark());
        QCOMPARE(PreviewViewCoordinatorProbe::lastFullHTML(*view.previewView()->coordinator()),
                 MarkdownGuideViewModel::page(GuideSection(GuideSection::tables).markdown(),
                                              Theme::dark()));
    }

    void aGuideOpenedAgainStartsAtTheHeadings()
    {
        QPointer<MarkdownGuideView> first(openWindow());
        // Row 5 is images; the next window must not inherit this choice.
        first->sectionList()->setCurrentRow(5);
        first->close();
        // The window is freed before the second one is built.
        QTRY_VERIFY(first.isNull());
        MarkdownGuideView second(*themes);
        QCOMPARE(second.viewModel().selectedSection(), GuideSection(GuideSection::headings));
    }

    // The main window keeps its guide, hidden, between openings: closed on
    // another topic, it opens again at the headings, sample and page alike.
    void aKeptGuideOpensAgainAtTheHeadings()
    {
        // Unlike openWindow, this view lives on the stack without WA_DeleteOnClose, so close()
        // only hides it.
        MarkdownGuideView guide(*themes);
        guide.show();
        guide.sectionList()->setCurrentRow(5);
        QCOMPARE(PreviewViewCoordinatorProbe::lastFullHTML(*guide.previewView()->coordinator()),
                 expectedPage(GuideSection::allCases().at(5)));
        guide.close();
        QVERIFY(!guide.isVisible());
        // Hiding alone resets the model, the list row, the source text and the preview page to the
        // headings.
        QCOMPARE(guide.viewModel().selectedSection(), GuideSection(GuideSection::headings));
        QCOMPARE(guide.sectionList()->currentRow(), 0);
        QCOMPARE(guide.sourceView()->toPlainText(), GuideSection(GuideSection::headings).markdown());
        QCOMPARE(PreviewViewCoordinatorProbe::lastFullHTML(*guide.previewView()->coordinator()),
                 expectedPage(GuideSection::headings));
    }

private:
    // A guide window as the main window opens it: shown, and freed on close.
    MarkdownGuideView *openWindow()
    {
        // Heap-allocated with no parent: WA_DeleteOnClose makes closing delete it, so callers
        // should hold it only through a QPointer.
        auto *window = new MarkdownGuideView(*themes);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        window->activateWindow();
        return window;
    }
};

int main(int argc, char *argv[])
{
    PageSchemeHandler::registerScheme();
    // Qt WebEngine needs shared OpenGL contexts, and this attribute must be set before the
    // QApplication is created.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    MarkdownGuideViewTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_markdownguideview.moc"
