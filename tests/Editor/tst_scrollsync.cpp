#include "Editor/ScrollSync.h"
#include "EditorFixture.h"
#include "Support/TestEnvironment.h"

#include <QTest>

#include <memory>

namespace {

// A pane as the split editor drives it: it follows what it is handed, and
// like a real scroll bar it reports every change of its position, its own
// moves included. A pane whose content fits reports and follows nothing.
struct FakePane
{
    double range = 0.0; // content height minus visible height
    double offset = 0.0;
    int moves = 0;
    std::function<void(double)> report;

    void scrollTo(double newOffset)
    {
        if (range <= 0 || newOffset == offset)
            return;
        offset = newOffset;
        if (report)
            report(offset / range);
    }
    void apply(const ScrollSync::Follow &follow, ScrollSource leader)
    {
        if (follow.source != leader || range <= 0)
            return;
        ++moves;
        scrollTo(std::round(range * follow.percent)); // whole pixels
    }
};

} // namespace

class ScrollSyncTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<EditorFixture> f;
    ScrollSync sync;
    FakePane editor;
    FakePane preview;

    // What the split editor does when the model changes.
    void refresh()
    {
        editor.apply(sync.forEditor(f->model.scrollPercent(), f->model.scrollSource()),
                     ScrollSource::preview);
        preview.apply(sync.forPreview(f->model.scrollPercent(), f->model.scrollSource()),
                      ScrollSource::editor);
    }

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    void init()
    {
        f = std::make_unique<EditorFixture>();
        sync = ScrollSync();
        editor = FakePane{3000, 0, 0, {}};
        preview = FakePane{5000, 0, 0, {}};
        editor.report = [this](double fraction) {
            if (const auto recorded = sync.editorScrolled(fraction))
                f->model.reportEditorScroll(*recorded);
        };
        preview.report = [this](double fraction) {
            if (const auto recorded = sync.previewScrolled(fraction))
                f->model.reportPreviewScroll(*recorded);
        };
        for (auto signal :
             {&EditorViewModel::scrollPercentChanged, &EditorViewModel::scrollSourceChanged,
              &EditorViewModel::htmlBodyChanged})
            connect(&f->model, signal, this, &ScrollSyncTest::refresh);
        f->model.load(f->insertNote(QStringLiteral("text")));
    }

    void cleanup()
    {
        disconnect(&f->model, nullptr, this, nullptr);
        f.reset();
    }

    void scrollingTheEditorMovesThePreviewWithoutEcho()
    {
        QSignalSpy sources(&f->model, &EditorViewModel::scrollSourceChanged);
        editor.scrollTo(1500);
        QCOMPARE(f->model.scrollSource(), ScrollSource::editor);
        QCOMPARE(f->model.scrollPercent(), 0.5);
        QCOMPARE(preview.offset, 2500.0);
        QCOMPARE(sources.count(), 1); // the preview's move came back as nothing
        QCOMPARE(editor.moves, 0);
    }

    void scrollingThePreviewMovesTheEditorWithoutEcho()
    {
        preview.scrollTo(5000);
        QCOMPARE(f->model.scrollSource(), ScrollSource::preview);
        QCOMPARE(f->model.scrollPercent(), 1.0);
        QCOMPARE(editor.offset, 3000.0);
        QCOMPARE(f->model.scrollSource(), ScrollSource::preview);
        QCOMPARE(preview.moves, 0);

        // Back and forth: each side leads in turn.
        editor.scrollTo(600);
        QCOMPARE(f->model.scrollSource(), ScrollSource::editor);
        QCOMPARE(preview.offset, 1000.0);
        preview.scrollTo(2500);
        QCOMPARE(editor.offset, 1500.0);
        QCOMPARE(f->model.scrollSource(), ScrollSource::preview);
    }

    void typingWhileThePreviewLeadsDoesNotMoveTheEditor()
    {
        preview.scrollTo(2500);
        QCOMPARE(editor.moves, 1);
        // The user scrolls the text a little without reporting (the
        // caret moved) and types; the rendered edit refreshes the panes.
        editor.offset = 200;
        f->model.contentDidChange(QStringLiteral("text typed"));
        saveTypingNow(f->model);
        QCOMPARE(editor.moves, 1);
        QCOMPARE(editor.offset, 200.0);
        // A new position from the preview is followed again.
        preview.scrollTo(5000);
        QCOMPARE(editor.moves, 2);
        QCOMPARE(editor.offset, 3000.0);
    }

    void aRenderedEditMovesThePreviewBackToTheEditorsPosition()
    {
        editor.scrollTo(750);
        const int moves = preview.moves;
        QVERIFY(moves >= 1);
        preview.offset = 0; // the new body put the page elsewhere
        f->model.contentDidChange(QStringLiteral("text, longer"));
        saveTypingNow(f->model);
        QCOMPARE(preview.moves, moves + 1);
        QCOMPARE(preview.offset, 1250.0);
    }

    void aShortNoteReportsNothing()
    {
        editor.scrollTo(1500);
        const double before = f->model.scrollPercent();
        editor.range = 0;
        preview.range = -20;
        editor.scrollTo(10);
        preview.scrollTo(10);
        QCOMPARE(f->model.scrollSource(), ScrollSource::editor);
        QCOMPARE(f->model.scrollPercent(), before);
    }

    void reportsAreKeptWithinRange_data()
    {
        QTest::addColumn<double>("reported");
        QTest::addColumn<double>("recorded");
        QTest::newRow("below") << -0.2 << 0.0;
        QTest::newRow("above") << 1.7 << 1.0;
        QTest::newRow("inside") << 0.4 << 0.4;
    }

    void reportsAreKeptWithinRange()
    {
        QFETCH(double, reported);
        QFETCH(double, recorded);
        ScrollSync fresh;
        QCOMPARE(fresh.editorScrolled(reported), std::optional<double>(recorded));
        QCOMPARE(fresh.previewScrolled(reported), std::optional<double>(recorded));
        QCOMPARE(fresh.editorScrolled(std::nan("")), std::optional<double>());
    }
};

QTEST_GUILESS_MAIN(ScrollSyncTest)
#include "tst_scrollsync.moc"
