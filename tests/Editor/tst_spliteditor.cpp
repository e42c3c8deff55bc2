// qf-test-labels: gui webengine
#include "Editor/Views/MarkdownTextView.h"
#include "Editor/Views/SplitEditorView.h"
#include "EditorFixture.h"
#include "Platform/Views/PageSchemeHandler.h"
#include "Preview/Views/PreviewView.h"
#include "Support/TestEnvironment.h"

#include <QApplication>
#include <QScrollBar>
#include <QtTest>

class SplitEditorTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    void bothPanesFollowTheModelAndNeitherCollapses()
    {
        EditorFixture f;
        QString text;
        for (int i = 0; i < 300; ++i)
            text += QStringLiteral("Line %1\n\n").arg(i);
        f.model.load(f.insertNote(text));

        SplitEditorView split(f.model);
        split.resize(1000, 600);
        split.show();
        QVERIFY(QTest::qWaitForWindowExposed(&split));
        QCOMPARE(split.textView()->text(), text);
        QCOMPARE(f.model.activeTextView(), split.textView());

        // The divider cannot squeeze either pane below 300 pixels.
        split.setSizes({1000, 0});
        QVERIFY(split.sizes().at(1) >= SplitEditorView::minimumPaneWidth);
        split.setSizes({0, 1000});
        QVERIFY(split.sizes().at(0) >= SplitEditorView::minimumPaneWidth);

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
