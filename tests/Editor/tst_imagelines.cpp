/*
 * Tests the image-size context menu model by driving ImageSizeMenuModel::forIndex with note text
 * and a character index, then checking the menu entries it lists. The tests also pass entries to
 * editFor and apply the resulting TextEditPlan to text. Data-driven slots pair a _data table with
 * a test slot that QFETCHes each column. Separate tests cover a note that changed after the menu
 * was built, and menu titles switching with the app language.
 */
#include "Editor/Images/ImageSizeMenuModel.h"

#include "Support/TemporarySettings.h"
#include "Support/TestEnvironment.h"

#include <QtTest>

// The image line's size menu and its edits. Rows name the line the user
// right-clicks (the caret of "|" stands in the line, "" for past the end)
// and what each edit leaves.
class TestImageLines : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs initTestCase once before any other slot, so standard paths are isolated for
    // every test below.
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    void menuAppearsOnImageLinesOnly_data();
    void menuAppearsOnImageLinesOnly();
    void menuShowsCurrentWidth_data();
    void menuShowsCurrentWidth();
    void edits_data();
    void edits();
    void staleLineIsLeftAlone();
    void menuTextsFollowLanguage();
};

void TestImageLines::menuAppearsOnImageLinesOnly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("imageMenu");

    const QString note = u"intro\n![a](b.png)\nafter"_qs;
    // In note, "intro\n" covers indices 0–5 and the image line spans 6–16, so index 8 falls inside
    // the image markup.
    QTest::newRow("on the image line") << note << 8 << true;
    // Index 17 is the '\n' ending the image line, and it still counts as part of that line.
    QTest::newRow("on its line break") << note << 17 << true;
    QTest::newRow("line without an image") << note << 2 << false;
    QTest::newRow("link is not an image") << u"[a](b)"_qs << 1 << false;
    // "![a](b)" is 7 characters long, so index 7 lies one past its last character.
    QTest::newRow("past the end of the text") << u"![a](b)"_qs << 7 << false;
    QTest::newRow("empty text") << QString() << 0 << false;
    QTest::newRow("empty address is no image") << u"![a]()"_qs << 1 << false;
}

void TestImageLines::menuAppearsOnImageLinesOnly()
{
    QFETCH(QString, text);
    QFETCH(int, index);
    QFETCH(bool, imageMenu);
    QCOMPARE(ImageSizeMenuModel::forIndex(text, index).has_value(), imageMenu);
}

void TestImageLines::menuShowsCurrentWidth_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<bool>("removeEnabled");

    QTest::newRow("no width") << u"![a](b)"_qs << QString() << false;
    // Only widths from the preset list are checked; a 300px width matches no preset, yet Remove
    // stays enabled because a width exists.
    QTest::newRow("preset width checked") << u"![a](b){width=50%}"_qs << u"50%"_qs << true;
    QTest::newRow("other width checks nothing") << u"![a](b){width=300px}"_qs << QString() << true;
    // When a line holds several widths, the first one on the line decides the checked entry.
    QTest::newRow("first of two widths counts")
        << u"![a](b){width=200px} ![c](d){width=25%}"_qs << u"200px"_qs << true;
}

void TestImageLines::menuShowsCurrentWidth()
{
    QFETCH(QString, line);
    QFETCH(QString, checked);
    QFETCH(bool, removeEnabled);

    const std::optional<ImageSizeMenuModel> model = ImageSizeMenuModel::forIndex(line, 0);
    QVERIFY(model);
    QStringList checkedWidths;
    QStringList widths;
    bool removeSeen = false;
    for (const ImageSizeMenuModel::Entry &entry : model->entries) {
        if (entry.action == ImageSizeMenuModel::Action::setWidth) {
            widths << entry.width;
            if (entry.checked)
                checkedWidths << entry.width;
        }
        if (entry.action == ImageSizeMenuModel::Action::removeWidth) {
            QCOMPARE(entry.enabled, removeEnabled);
            removeSeen = true;
        }
    }
    QVERIFY(removeSeen);
    // The preset widths must appear in exactly this order, which the menu labels in
    // menuTextsFollowLanguage also follow.
    QCOMPARE(widths,
             (QStringList{u"100%"_qs, u"75%"_qs, u"50%"_qs, u"25%"_qs, u"200px"_qs, u"400px"_qs}));
    QCOMPARE(checkedWidths, checked.isEmpty() ? QStringList() : QStringList{checked});

    // Title, separators and the delete item, in their places.
    QVERIFY(!model->entries.first().enabled);
    QVERIFY(model->entries.at(1).isSeparator);
    QCOMPARE(model->entries.last().action, ImageSizeMenuModel::Action::deleteImage);
}

void TestImageLines::edits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("after");

    const int set = int(ImageSizeMenuModel::Action::setWidth);
    const int remove = int(ImageSizeMenuModel::Action::removeWidth);
    const int del = int(ImageSizeMenuModel::Action::deleteImage);

    // Index 3 falls on the second line, since 'a' is 0 and '\n' is 1. The width goes right after
    // the image's closing parenthesis, before " text".
    QTest::newRow("width added after the image")
        << u"a\n![x](y.png) text\nb"_qs << 3 << set << u"200px"_qs
        << u"a\n![x](y.png){width=200px} text\nb"_qs;
    QTest::newRow("two images: after the first only")
        << u"![a](1) ![b](2)"_qs << 0 << set << u"200px"_qs << u"![a](1){width=200px} ![b](2)"_qs;
    // Setting a width replaces every existing {width=…} on the line, not only the one next to the
    // image under the cursor.
    QTest::newRow("every width on the line replaced")
        << u"![a](1){width=10%} ![b](2){width=20px}"_qs << 0 << set << u"75%"_qs
        << u"![a](1){width=75%} ![b](2){width=75%}"_qs;
    // Removal also strips the bare {width=3px} that follows no image, but the next line's width
    // survives because edits stay on one line.
    QTest::newRow("width removed everywhere on the line")
        << u"![a](1){width=10%} x {width=3px}\nnext {width=1px}"_qs << 0 << remove << QString()
        << u"![a](1) x \nnext {width=1px}"_qs;
    // Index 4 is inside "see …", and the line goes together with its trailing '\n', leaving
    // "a\nb".
    QTest::newRow("delete takes the whole line with its break")
        << u"a\nsee ![x](y) here\nb"_qs << 4 << del << QString() << u"a\nb"_qs;
    // On the last line there is no trailing break, so the preceding '\n' stays and the result is
    // "a\n".
    QTest::newRow("delete on the last line")
        << u"a\n![x](y)"_qs << 3 << del << QString() << u"a\n"_qs;
}

void TestImageLines::edits()
{
    QFETCH(QString, text);
    QFETCH(int, index);
    QFETCH(int, action);
    QFETCH(QString, width);
    QFETCH(QString, after);

    const std::optional<ImageSizeMenuModel> model = ImageSizeMenuModel::forIndex(text, index);
    QVERIFY(model);
    // The entry is built by hand from action and width alone, so editFor is exercised with only
    // those two fields set.
    ImageSizeMenuModel::Entry entry;
    entry.action = ImageSizeMenuModel::Action(action);
    entry.width = width;
    const std::optional<TextEditPlan> plan = model->editFor(entry, text);
    QVERIFY(plan);
    // Every edit row expects the plan to keep the selection.
    QVERIFY(plan->keepsSelection);
    QCOMPARE(plan->appliedTo(text), after);
}

void TestImageLines::staleLineIsLeftAlone()
{
    // The menu was built, then the note was reloaded with other text at
    // the same place: no edit may land on the wrong line.
    const QString before = u"![x](y)\nkeep me\n"_qs;
    const std::optional<ImageSizeMenuModel> model = ImageSizeMenuModel::forIndex(before, 0);
    QVERIFY(model);
    const QString reloaded = u"another line\n![x](y)\n"_qs;
    for (const ImageSizeMenuModel::Entry &entry : model->entries)
        QVERIFY(!model->editFor(entry, reloaded));
    // A text shorter than the original line also makes delete return no plan.
    QVERIFY(!model->editFor(model->entries.last(), u"![x]"_qs));
}

void TestImageLines::menuTextsFollowLanguage()
{
    TemporarySettings settings;
    // The lambda rebuilds the model on each call, so titles reflect the language set just before
    // that call; separators carry no title and are skipped.
    auto titles = [] {
        QStringList result;
        const std::optional<ImageSizeMenuModel> model =
            ImageSizeMenuModel::forIndex(u"![a](b)"_qs, 0);
        for (const auto &entry : model->entries) {
            if (!entry.isSeparator)
                result << entry.title;
        }
        return result;
    };
    // TemporarySettings scopes this language change to the test.
    settings.settings().setAppLanguage(u"pl"_qs);
    QCOMPARE(titles(),
             (QStringList{u"Rozmiar obrazu"_qs, u"Oryginalny (100%)"_qs, u"75%"_qs, u"50%"_qs,
                          u"25%"_qs, u"200px"_qs, u"400px"_qs, u"Usuń ograniczenie rozmiaru"_qs,
                          u"Usuń obraz"_qs}));
    settings.settings().setAppLanguage(u"en"_qs);
    QCOMPARE(
        titles(),
        (QStringList{u"Image Size"_qs, u"Original (100%)"_qs, u"75%"_qs, u"50%"_qs, u"25%"_qs,
                     u"200px"_qs, u"400px"_qs, u"Remove Size Constraint"_qs, u"Delete Image"_qs}));
}

// Runs the test class with a QCoreApplication, so no GUI is needed.
QTEST_GUILESS_MAIN(TestImageLines)
#include "tst_imagelines.moc"
