/*
 * Checks the guide's twelve topics and how each is shown, with no GUI. It covers each
 * GuideSection's order, raw value and icon, and its title in Polish under fresh settings or in
 * English once the language is set to en. It checks that each sample's markdown matches its
 * fixture file exactly, and how MarkdownGuideViewModel turns a sample into rendered HTML and a
 * full preview page. The images test checks that the sample's two image addresses become embedded
 * PNG data while any other address stays remote. The last test checks that the model starts on the
 * headings and signals only real changes.
 */
#include "App/GuideSection.h"
#include "App/MarkdownGuideViewModel.h"
#include "Preview/PreviewPage.h"
#include "Rendering/MarkdownParserService.h"
#include "Rendering/ThemeManager.h"
#include "Support/TemporarySettings.h"
#include "Support/TestEnvironment.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

class MarkdownGuideTest : public QObject
{
    Q_OBJECT
private slots:
    // Runs once, before any test function, so every test below sees the paths TestEnvironment sets
    // up.
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    void sectionsInOrderWithTitlesInBothLanguages_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("rawValue");
        QTest::addColumn<QString>("polish");
        QTest::addColumn<QString>("english");
        // Rows follow the order allCases must return, since a row's position becomes its expected
        // index; inserting a row shifts every later index.
        const char *rows[][3] = {
            {"headings", "Nagłówki", "Headings"},
            {"emphasis", "Wyróżnienia", "Emphasis"},
            {"lists", "Listy", "Lists"},
            {"taskLists", "Listy zadań", "Task Lists"},
            {"links", "Linki", "Links"},
            {"images", "Obrazy", "Images"},
            {"codeInline", "Kod w linii", "Inline Code"},
            {"codeBlocks", "Bloki kodu", "Code Blocks"},
            {"blockquotes", "Cytaty", "Blockquotes"},
            {"tables", "Tabele", "Tables"},
            {"horizontalRules", "Linie poziome", "Horizontal Rules"},
            {"combined", "Pełny przykład", "Full Example"},
        };
        int index = 0;
        for (const auto &row : rows) {
            // The raw value doubles as the row name; fromUtf8 is needed because the Polish titles
            // hold non-ASCII letters.
            QTest::newRow(row[0]) << index++ << QString::fromUtf8(row[0])
                                  << QString::fromUtf8(row[1]) << QString::fromUtf8(row[2]);
        }
    }

    void sectionsInOrderWithTitlesInBothLanguages()
    {
        QFETCH(int, index);
        QFETCH(QString, rawValue);
        QFETCH(QString, polish);
        QFETCH(QString, english);

        // The settings object lives for the whole test, so the language change below is in effect
        // for the second title() call.
        TemporarySettings settings;
        const QList<GuideSection> sections = GuideSection::allCases();
        // Twelve cases in all; a new section also needs a new row in the data above.
        QCOMPARE(sections.size(), 12);
        const GuideSection section = sections.at(index);
        QCOMPARE(section.rawValue(), rawValue);
        // Round trip: the raw value maps back to the very same section.
        QCOMPARE(GuideSection::fromRawValue(rawValue), std::optional<GuideSection>(section));
        QCOMPARE(section.title(), polish);
        settings.settings().setAppLanguage(QStringLiteral("en"));
        // Same section, different answer, so title() is worked out from the current language at
        // call time.
        QCOMPARE(section.title(), english);
        QVERIFY(!section.icon().isEmpty());
    }

    void unknownRawValueGivesNoSection()
    {
        // Lookup is case-sensitive: the raw value with a capital first letter gives nothing, and
        // so does an empty string.
        QVERIFY(!GuideSection::fromRawValue(QStringLiteral("Headings")));
        QVERIFY(!GuideSection::fromRawValue(QString()));
    }

    void samplesAreExact_data()
    {
        QTest::addColumn<QString>("rawValue");
        // One row per section, named by its raw value, so a new section gets a sample check
        // without editing this list.
        for (const GuideSection section : GuideSection::allCases())
            QTest::newRow(qPrintable(section.rawValue())) << section.rawValue();
    }

    void samplesAreExact()
    {
        QFETCH(QString, rawValue);
        // The fixture is named after the raw value, e.g. guide/tables.md for the tables section.
        QFile file(TestEnvironment::fixturePath(QStringLiteral("guide/%1.md").arg(rawValue)));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString markdown = GuideSection::fromRawValue(rawValue)->markdown();
        QCOMPARE(markdown, QString::fromUtf8(file.readAll()));
        // The sample must not end in a newline, so neither may its fixture file; each sample stays
        // under 800 characters.
        QVERIFY(!markdown.endsWith(QLatin1Char('\n')));
        QVERIFY(markdown.size() < 800);
    }

    void imagesSampleLinksAsUsersWriteItAndRendersBundledImages()
    {
        // The source is a plain image link to a placeholder host, no data.
        const QString markdown = GuideSection(GuideSection::images).markdown();
        QVERIFY(markdown.contains(u"![Sunset](https://via.placeholder.com/400x200)"_qs));
        QVERIFY(markdown.contains(u"![Small icon](https://via.placeholder.com/100x100)"_qs));
        QVERIFY(!markdown.contains(u"base64"_qs));

        // Rendered, both are bundled images of the sizes the addresses name,
        // and no address is left to fetch.
        const QString html = MarkdownGuideViewModel::renderedSample(markdown);
        QVERIFY2(!html.contains(u"placeholder.com"_qs), qPrintable(html.left(400)));
        QVERIFY(!html.contains(u"http"_qs));
        // Captures each embedded PNG's base64 payload and its alt text in document order; the
        // match needs src to come before alt.
        static const QRegularExpression image(
            QStringLiteral("<img src=\"data:image/png;base64,([^\"]+)\" alt=\"([^\"]*)\""));
        QList<QSize> sizes;
        QStringList alts;
        for (const QRegularExpressionMatch &match : image.globalMatch(html)) {
            QImage decoded;
            // Each payload must decode as a PNG, whose pixel size is then compared with the size
            // its address named.
            QVERIFY(
                decoded.loadFromData(QByteArray::fromBase64(match.captured(1).toLatin1()), "PNG"));
            sizes.append(decoded.size());
            alts.append(match.captured(2));
        }
        // Order matters: first Sunset at 400x200, then the icon at 100x100.
        QCOMPARE(alts, (QStringList{QStringLiteral("Sunset"), QStringLiteral("Small icon")}));
        QCOMPARE(sizes, (QList<QSize>{QSize(400, 200), QSize(100, 100)}));

        // The same address written by anyone else is left as it is.
        const QString other =
            MarkdownGuideViewModel::renderedSample(u"![x](https://via.placeholder.com/400x201)"_qs);
        // Only the exact addresses in the sample are swapped; a height of 201 instead of 200 keeps
        // the remote src.
        QVERIFY(other.contains(u"src=\"https://via.placeholder.com/400x201\""_qs));
    }

    void taskListSampleRendersDisabledCheckboxes()
    {
        const QString html =
            MarkdownParserService().renderHTML(GuideSection(GuideSection::taskLists).markdown());
        // Six items in two separate lists, every box disabled so a reader cannot tick it.
        QCOMPARE(html.count(QStringLiteral("<input type=\"checkbox\" disabled")), 6);
        // Counts every occurrence of the word, so no other text in this rendering may contain it.
        QCOMPARE(html.count(QStringLiteral("checked")), 3);
        QCOMPARE(html.count(QStringLiteral("<ul")), 2);
    }

    void pageIsThePreviewPageOfTheSample()
    {
        const QString markdown = GuideSection(GuideSection::tables).markdown();
        const QString page = MarkdownGuideViewModel::page(markdown, Theme::dark());
        const QString body = MarkdownGuideViewModel::renderedSample(markdown);
        QVERIFY(page.contains(ThemeManager::css(Theme::dark())));
        // Only the first 40 characters are compared: the page opens like an empty preview page,
        // and everything after that differs.
        QVERIFY(page.startsWith(PreviewPage::build(QString(), QString()).left(40)));
        QVERIFY(page.contains(body));
        // The theme changes the page, so dark and light give different text.
        QVERIFY(page != MarkdownGuideViewModel::page(markdown, Theme::light()));
        // The table is the renderer's, in a box of its own that scrolls
        // sideways when the pane is too narrow.
        QVERIFY(body.contains(u"<div class=\"guide-table\">"_qs +
                              MarkdownParserService().renderHTML(markdown).trimmed()));
        QVERIFY(page.contains(u".guide-table { overflow-x: auto; }"_qs));
    }

    void selectionStartsAtHeadingsAndSignalsOnlyChanges()
    {
        MarkdownGuideViewModel model;
        QCOMPARE(model.selectedSection(), GuideSection(GuideSection::headings));
        QCOMPARE(model.sourceText(), GuideSection(GuideSection::headings).markdown());
        // The spy is attached after construction, so the initial headings selection is never
        // counted.
        QSignalSpy changed(&model, &MarkdownGuideViewModel::selectedSectionChanged);
        // Choosing the section already selected emits nothing.
        model.setSelectedSection(GuideSection::headings);
        QCOMPARE(changed.count(), 0);
        model.setSelectedSection(GuideSection::tables);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model.sourceText(), GuideSection(GuideSection::tables).markdown());
    }
};

QTEST_GUILESS_MAIN(MarkdownGuideTest)
#include "tst_markdownguide.moc"
