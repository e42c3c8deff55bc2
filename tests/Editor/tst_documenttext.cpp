/*
 * Tests DocumentText, which reads a QTextDocument's text only when asked, against plain QString
 * expectations. A live reader shows edits made after it was built. After release() it keeps the
 * text it last saw, and that text stays readable even once the document is destroyed. linesAround
 * is checked over every start and length, for a live reader and a released one, against
 * TextLines::lineRange on the plain string, so both paths must agree with that rule.
 */
#include "Editor/DocumentText.h"

#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

// A document's text read when asked: whole, in parts, and by the lines
// around a range, with line feeds, as the document holds it now and, once
// released, as it last held it.
class TestDocumentText : public QObject
{
    Q_OBJECT
private slots:
    void readsTheDocumentAsItIsNow();
    void linesAroundAreTheLinesOfTheWholeText_data();
    void linesAroundAreTheLinesOfTheWholeText();
    void releasedTextStaysAsItWas();
};

void TestDocumentText::readsTheDocumentAsItIsNow()
{
    QTextDocument doc;
    const DocumentText text(doc);
    // An empty document reads as an empty string of length 0.
    QCOMPARE(text.text(), QString());
    QCOMPARE(text.length(), 0);

    QTextCursor cursor(&doc);
    cursor.insertText(u"10\u00a0zł"_qs);
    cursor.insertBlock();
    cursor.insertText(u"b"_qs + QChar(QChar::LineSeparator) + u"c"_qs);
    // The paragraph break from insertBlock and the QChar::LineSeparator both read back as a line
    // feed, while the no-break space is kept. The count is "10", no-break space, "z", "ł" for 5
    // characters, then "\n", "b", "\n", "c" for 4 more, giving 9.
    QCOMPARE(text.text(), u"10\u00a0zł\nb\nc"_qs);
    QCOMPARE(text.length(), 9);
    // Position 4 is "ł", so three characters from there take in the line feed and "b".
    QCOMPARE(text.part({4, 3}), u"ł\nb"_qs);
    QCOMPARE(text.part({0, 4}), u"10\u00a0z"_qs);
    // A part reaching past the end is cut there.
    QCOMPARE(text.part({7, 50}), u"\nc"_qs);
}

void TestDocumentText::linesAroundAreTheLinesOfTheWholeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("lines and an empty one") << u"ab\n\n- c\nd"_qs;
    QTest::newRow("ends with a line feed") << u"x\ny\n"_qs;
    QTest::newRow("one line") << u"only"_qs;
    QTest::newRow("empty") << QString();
}

// Every range of the text, empty ones included.
void TestDocumentText::linesAroundAreTheLinesOfTheWholeText()
{
    QFETCH(QString, text);
    QTextDocument doc;
    doc.setPlainText(text);
    DocumentText live(doc);
    DocumentText released(doc);
    released.release();
    // start goes up to text.size() inclusive, so the empty range at the very end is tried as well.
    // For the empty row only {0, 0} is checked.
    for (qsizetype start = 0; start <= text.size(); ++start) {
        for (qsizetype length = 0; start + length <= text.size(); ++length) {
            const TextRange range{start, length};
            const TextRange lines = TextLines::lineRange(text, range);
            for (const DocumentText *source : {&live, &released}) {
                qsizetype at = -1;
                const QString read = source->linesAround(range, at);
                // The start,length pair becomes the failure message, so a broken case can be
                // found.
                const QByteArray where =
                    QByteArray::number(start) + ',' + QByteArray::number(length);
                QVERIFY2(at == lines.start, where.constData());
                QVERIFY2(read == text.mid(lines.start, lines.length), where.constData());
            }
        }
    }
}

void TestDocumentText::releasedTextStaysAsItWas()
{
    // The document is held in a unique_ptr so that reset() can destroy it while the reader lives
    // on.
    auto doc = std::make_unique<QTextDocument>(u"first\nsecond"_qs);
    DocumentText text(*doc);
    text.release();
    // This edit comes after release() and must not show up in the reader.
    QTextCursor(doc.get()).insertText(u"later "_qs);
    doc.reset();
    QCOMPARE(text.text(), u"first\nsecond"_qs);
    QCOMPARE(text.length(), 12);
    QCOMPARE(text.part({4, 3}), u"t\ns"_qs);
}

QTEST_MAIN(TestDocumentText)
#include "tst_documenttext.moc"
