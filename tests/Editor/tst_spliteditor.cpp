// qf-test-labels: gui webengine
#include "Editor/Views/MarkdownTextView.h"
#include "Editor/Views/SplitEditorView.h"
#include "EditorFixture.h"
#include "Platform/Views/PageSchemeHandler.h"
#include "Preview/PreviewViewCoordinator.h"
#include "Preview/Views/PreviewView.h"
#include "Preview/Views/WebEnginePreview.h"
#include "Support/PreviewViewCoordinatorProbe.h"
#include "Support/TestEnvironment.h"

#include <QApplication>
#include <QScrollBar>
#include <QWebEnginePage>
#include <QtTest>

#include <optional>

namespace {

// Runs a script in the preview's page and waits for its answer.
QVariant runInPage(QWebEnginePage *page, const QString &script)
{
    std::optional<QVariant> answer;
    page->runJavaScript(script, [&answer](const QVariant &value) { answer = value; });
    QDeadlineTimer deadline(30000);
    while (!answer && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return answer.value_or(QVariant());
}

// A note long enough to scroll: 300 short paragraphs.
QString numberedParagraphs()
{
    QString text;
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral("Line %1\n\n").arg(i);
    return text;
}

// Shows the view at a size that fits both panes; false when it never shows.
bool shownAtEditorSize(QWidget &view)
{
    view.resize(1000, 600);
    view.show();
    return QTest::qWaitForWindowExposed(&view);
}

} // namespace

class SplitEditorTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    // The source keeps room for about 30 characters of its font beside its
    // margins, and more as the font grows.
    void theSourceKeepsAReadableWidth()
    {
        EditorFixture f;
        f.model.load(f.insertNote(QStringLiteral("# A\n")));
        SplitEditorView split(f.model);
        QVERIFY(shownAtEditorSize(split));
        MarkdownTextView *text = split.textView();
        const int before = text->minimumWidth();
        QCOMPARE(before, text->widthForColumns(MarkdownTextView::readableColumns));
        const int margins = text->width() - text->viewport()->width();
        QVERIFY2(before - margins >= 30 * text->fontMetrics().averageCharWidth(),
                 qPrintable(QStringLiteral("%1 - %2").arg(before).arg(margins)));
        f.settings.setEditorFontSize(f.settings.editorFontSize() * 2);
        QTRY_VERIFY(text->minimumWidth() > before);
        QCOMPARE(text->minimumWidth(), text->widthForColumns(MarkdownTextView::readableColumns));
    }

    void bothPanesFollowTheModelAndNeitherCollapses()
    {
        EditorFixture f;
        const QString text = numberedParagraphs();
        f.model.load(f.insertNote(text));

        SplitEditorView split(f.model);
        QVERIFY(shownAtEditorSize(split));
        QCOMPARE(split.textView()->text(), text);
        QCOMPARE(f.model.activeTextView(), split.textView());

        // The divider cannot squeeze the preview below its minimum, nor the
        // source below a readable width.
        split.setSizes({1000, 0});
        QVERIFY(split.sizes().at(1) >= SplitEditorView::minimumPaneWidth);
        split.setSizes({0, 1000});
        QVERIFY(split.sizes().at(0) >=
                split.textView()->widthForColumns(MarkdownTextView::readableColumns));

        // Typing reaches the model like any edit.
        split.textView()->setFocus();
        QTextCursor cursor = split.textView()->textCursor();
        cursor.movePosition(QTextCursor::End);
        split.textView()->setTextCursor(cursor);
        QTest::keyClicks(split.textView(), QStringLiteral("abc"));
        QVERIFY(f.model.content().endsWith(QStringLiteral("abc")));
        QVERIFY(f.model.hasPendingEdit());

        // Scrolling the editor moves the shared position, led by the editor.
        QScrollBar *bar = split.textView()->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum() / 2);
        QCOMPARE(f.model.scrollSource(), ScrollSource::editor);
        QVERIFY(std::abs(f.model.scrollPercent() - 0.5) < 0.01);

        // The preview leading moves the editor to its position.
        f.model.reportPreviewScroll(1.0);
        QTRY_COMPARE(bar->value(), bar->maximum());
        QCOMPARE(f.model.scrollSource(), ScrollSource::preview);
    }

    // Typing changes the text, not the rendered page: while the editor
    // leads, the page is told to scroll when something it shows changes
    // (a new body, the shared position), never once per keystroke.
    void keystrokesSendNothingToThePreview()
    {
        EditorFixture f;
        const QString text = numberedParagraphs();
        f.model.load(f.insertNote(text));

        SplitEditorView split(f.model);
        QVERIFY(shownAtEditorSize(split));
        QTRY_VERIFY_WITH_TIMEOUT(
            PreviewViewCoordinatorProbe::initialLoadDone(*split.preview()->coordinator()), 60000);
        MarkdownTextView *view = split.textView();
        view->setFocus();
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2);
        QCOMPARE(f.model.scrollSource(), ScrollSource::editor);
        view->setTextCursor(view->cursorForPosition(view->viewport()->rect().center()));

        // Every scroll the page is told to make from here on is counted.
        QWebEnginePage *page = split.preview()->webView()->page();
        QCOMPARE(runInPage(page,
                           QStringLiteral("window.qfScrolls = 0;"
                                          "const qfScroll = scrollToPercent;"
                                          "scrollToPercent = function (p) {"
                                          "  window.qfScrolls += 1; return qfScroll(p); };"
                                          "true;")),
                 QVariant(true));
        int refreshes = 0;
        for (auto signal :
             {&EditorViewModel::editorThemeChanged, &EditorViewModel::scrollPercentChanged,
              &EditorViewModel::scrollSourceChanged, &EditorViewModel::htmlBodyChanged,
              &EditorViewModel::htmlPreviewChanged})
            connect(&f.model, signal, this, [&refreshes] { ++refreshes; });

        QTest::keyClicks(view, QStringLiteral("typed"));
        QCOMPARE(f.model.content().count(QStringLiteral("typed")), 1);
        // The page runs scripts in the order they were sent: the count read
        // now holds every scroll sent while typing.
        QVERIFY(runInPage(page, QStringLiteral("window.qfScrolls;")).toInt() <= refreshes);

        // The render that ends the pause does move the page.
        saveTypingNow(f.model);
        QTRY_VERIFY_WITH_TIMEOUT(runInPage(page, QStringLiteral("window.qfScrolls;")).toInt() >= 1,
                                 30000);
    }
};

int main(int argc, char *argv[])
{
    PageSchemeHandler::registerScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    SplitEditorTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_spliteditor.moc"
