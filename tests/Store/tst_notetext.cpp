/*
 * Checks NoteText's title, preview and word count against fixed tables, and checks that the SQLite
 * function qf_preview gives the same excerpts as plainPreview for long texts. Each _data slot
 * fills a table and the slot of the same name compares one row of it; initTestCase first isolates
 * the standard paths.
 */
#include "Store/Sqlite/PreviewFunction.h"
#include "Store/Sqlite/SqliteConnection.h"
#include "Store/Sqlite/SqliteStatement.h"
#include "Store/Text/NoteText.h"

#include "Support/TestEnvironment.h"

#include <QtTest>

class TestNoteText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::isolateStandardPaths(); }

    void extractTitle_data();
    void extractTitle();
    void plainPreview_data();
    void plainPreview();
    void previewOfLongText_data();
    void previewOfLongText();
    void wordCount_data();
    void wordCount();
    void wordCountSegmentsTextWithoutSpaces();
};

// The title is the first non-blank line, trimmed; a single "#" followed by a space is dropped
// while other hashes stay, and a plain line is cut to 100 characters but a heading is kept whole.
void TestNoteText::extractTitle_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");

    const QString long150(150, u'a');
    // 99 b's, an e and its accent, then zz: the cut after 100 characters keeps the accent with the
    // e, 101 code units in all.
    const QString combining = QString(99, u'b') + QStringLiteral("e\u0301") + QStringLiteral("zz");

    QTest::newRow("empty") << QString() << QStringLiteral("Untitled");
    QTest::newRow("only blank lines") << QStringLiteral("\n  \n\t\n") << QStringLiteral("Untitled");
    QTest::newRow("indented heading after blank lines")
        << QStringLiteral("\n\n   # Hello world   \n# Other\nbody")
        << QStringLiteral("Hello world");
    QTest::newRow("plain first line")
        << QStringLiteral("Shopping list\n# Heading") << QStringLiteral("Shopping list");
    QTest::newRow("level two heading keeps hashes")
        << QStringLiteral("## Sub title") << QStringLiteral("## Sub title");
    QTest::newRow("hash without space keeps hash")
        << QStringLiteral("#tag line") << QStringLiteral("#tag line");
    // The trimmed line is just "#", with no space after it, so it stays as the title.
    QTest::newRow("new note content") << QStringLiteral("# \n") << QStringLiteral("#");
    // Only "# " is removed, so the second space stays at the front of the title.
    QTest::newRow("hash and two spaces") << QStringLiteral("#  word") << QStringLiteral(" word");
    QTest::newRow("long plain line cut to 100") << long150 << QString(100, u'a');
    QTest::newRow("long heading kept whole")
        << QStringLiteral("# ") + QString(148, u'h') << QString(148, u'h');
    QTest::newRow("CRLF line endings")
        << QStringLiteral("\r\nTitle\r\n") << QStringLiteral("Title");
    QTest::newRow("line separator") << QStringLiteral("\u2028Zażółć") << QStringLiteral("Zażółć");
    QTest::newRow("no-break spaces trimmed")
        << QStringLiteral("\u00A0 Note\u00A0") << QStringLiteral("Note");
    QTest::newRow("cut never splits a combining mark")
        << combining << QString(99, u'b') + QStringLiteral("e\u0301");
    // 99 c's and two emoji are 101 characters; the cut keeps one emoji, 101 code units.
    QTest::newRow("surrogate pairs count once")
        << QString(99, u'c') + QStringLiteral("😀😀") << QString(99, u'c') + QStringLiteral("😀");
}

void TestNoteText::extractTitle()
{
    QFETCH(QString, text);
    QFETCH(QString, title);
    QCOMPARE(NoteText::extractTitle(text), title);
}

void TestNoteText::plainPreview_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("preview");

    const QString plain200 = QString(200, u'x');
    QTest::newRow("long text cut with three dots")
        << plain200 << 120 << QString(120, u'x') + QStringLiteral("...");
    QTest::newRow("exactly at the limit") << QString(120, u'y') << 120 << QString(120, u'y');
    QTest::newRow("heading, blank line, bold") << QStringLiteral("# Heading\n\nSome **bold** text")
                                               << 120 << QStringLiteral("Heading Some bold text");
    // The eight markers are #, *, _, ~, `, >, [ and ]: here the brackets, the underscore in c_d,
    // the tildes, the backticks and both > go, while (, ), -, |, ., digits and < stay.
    QTest::newRow("only the eight markers go")
        << QStringLiteral("> [link](http://a.b/c_d) ~~x~~ `code`\n- item | 1. <b>") << 120
        << QStringLiteral("link(http://a.b/cd) x code - item | 1. <b");
    // Blank lines vanish and the trimmed lines are joined by single spaces.
    QTest::newRow("lines trimmed and joined") << QStringLiteral("  one\t\r\n\n\ttwo  \n   \nthree")
                                              << 120 << QStringLiteral("one two three");
    // The cut does not move back to a word boundary: six characters are "abc de".
    QTest::newRow("cut falls inside a word")
        << QStringLiteral("abc defgh") << 6 << QStringLiteral("abc de...");
    // Two letters with their accents are four code units, all kept before the dots.
    QTest::newRow("cut counts characters, not code units")
        << QStringLiteral("e\u0301e\u0301e\u0301e\u0301") << 2
        << QStringLiteral("e\u0301e\u0301...");
    // Text of only markers and blank lines gives an empty preview with no dots.
    QTest::newRow("blank text") << QStringLiteral("#\n  \n**") << 120 << QString();
    // A limit of zero or below keeps nothing of a non-empty text but still adds the dots, while
    // empty text stays empty.
    QTest::newRow("zero length") << QStringLiteral("abc") << 0 << QStringLiteral("...");
    QTest::newRow("negative length does not crash")
        << QStringLiteral("abc") << -5 << QStringLiteral("...");
    QTest::newRow("negative length, empty text") << QString() << -1 << QString();
}

void TestNoteText::plainPreview()
{
    QFETCH(QString, text);
    QFETCH(int, maxLength);
    QFETCH(QString, preview);
    QCOMPARE(NoteText::plainPreview(text, maxLength), preview);
}

// A long note's excerpt is made from its beginning, read further only while
// the beginning leaves it open: the same excerpt as from the whole text,
// also where the first reading ends inside a character (a letter and its
// accent, a surrogate pair, a UTF-8 sequence in the store's function).
void TestNoteText::previewOfLongText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("preview");

    // 2000 copies of the line, so the text goes on well past the excerpt.
    const QString tail = QStringLiteral(" and more text\n").repeated(2000);
    QTest::newRow("blank lines before the text")
        << QStringLiteral("\n").repeated(30'000) + QStringLiteral("first words") << "first words";
    // 30000 hashes, all markers, come before the first word; the expected text is the first 120
    // characters of "words" followed by the repeated line, then dots.
    QTest::newRow("markers before the text")
        << QString(30'000, u'#') + QStringLiteral(" words") + tail
        << (QStringLiteral("words") + QStringLiteral(" and more text").repeated(9)).left(120) +
            QStringLiteral("...");
    QTest::newRow("one letter with many marks")
        << QStringLiteral("a") + QString(50'000, QChar(0x0301)) + QStringLiteral(" b")
        << QStringLiteral("a") + QString(50'000, QChar(0x0301)) + QStringLiteral(" b");
    // Each size puts a character across the end of the first reading: with 1024 there are 904
    // hashes and 119 a's, so the e is the 1024th unit and its accent the 1025th, yet the excerpt
    // still ends with the accent.
    for (const int cut : {1024, 2048, 4096, 8192}) {
        QTest::addRow("last kept letter's accent after the first %d units", cut)
            << QString(cut - 120, u'#') + QString(119, u'a') + QStringLiteral("e\u0301") + tail
            << QString(119, u'a') + QStringLiteral("e\u0301...");
        QTest::addRow("surrogate pairs across the first %d units", cut)
            << QString(cut - 1, u'*') + QStringLiteral("\U0001F600").repeated(130)
            << QStringLiteral("\U0001F600").repeated(120) + QStringLiteral("...");
        // The underscores go as markers, and the fifty spaces after "x " cross the boundary and
        // are kept inside the line: 2 + 50 + 68 = 120 characters.
        QTest::addRow("spaces across the first %d units", cut)
            << QString(cut - 3, u'_') + QStringLiteral("x ") + QString(50, u' ') +
                QString(200, u'y')
            << QStringLiteral("x ") + QString(50, u' ') + QString(68, u'y') + QStringLiteral("...");
    }
    // Twenty thousand backticks and then ok: the short result gets no dots.
    QTest::newRow("short after all") << QString(20'000, u'`') + QStringLiteral("ok") << "ok";
}

void TestNoteText::previewOfLongText()
{
    QFETCH(QString, text);
    QFETCH(QString, preview);
    // The table's expected excerpts are built for a 120-character limit, the length passed here.
    QCOMPARE(NoteText::plainPreview(text, PreviewFunction::rowPreviewLength), preview);

    // A connection on a file in a temporary directory runs qf_preview on the same text, which must
    // give the same excerpt.
    QTemporaryDir dir;
    SqliteConnection db(dir.filePath(QStringLiteral("preview.sqlite")));
    SqliteStatement statement = db.prepare(QStringLiteral("SELECT qf_preview(?1)"));
    statement.bind(1, text);
    QVERIFY(statement.step());
    QCOMPARE(statement.columnText(0), preview);
}

void TestNoteText::wordCount_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("words");

    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("only punctuation and markers") << QStringLiteral("# ** -- > ... ```") << 0;
    QTest::newRow("two words") << QStringLiteral("Hello world") << 2;
    // Markers and the dash are not words: Heading, bold, text and done make four.
    QTest::newRow("markdown markers not counted")
        << QStringLiteral("# Heading\n\n**bold** _text_ — done.") << 4;
    QTest::newRow("polish letters") << QStringLiteral("Zażółć gęślą jaźń") << 3;
    QTest::newRow("numbers count") << QStringLiteral("Room 112 on floor 3") << 5;
    // An apostrophe inside a word does not split it, so "don't stop" is two.
    QTest::newRow("apostrophe keeps one word") << QStringLiteral("don't stop") << 2;
    QTest::newRow("line breaks and tabs") << QStringLiteral("a\nb\tc\r\nd") << 4;
}

void TestNoteText::wordCount()
{
    QFETCH(QString, text);
    QFETCH(int, words);
    QCOMPARE(NoteText::wordCount(text), words);
}

void TestNoteText::wordCountSegmentsTextWithoutSpaces()
{
    // Scripts written without spaces are split by dictionary, so a Japanese
    // sentence is several words, not one run of letters.
    QVERIFY(NoteText::wordCount(QStringLiteral("私は学生です")) >= 3);
    QVERIFY(NoteText::wordCount(QStringLiteral("我们今天去公园散步")) >= 3);
}

QTEST_GUILESS_MAIN(TestNoteText)
#include "tst_notetext.moc"
