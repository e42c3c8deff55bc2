// qf-test-labels: gui
#include "Export/EmailBodyText.h"
#include "Export/EmailComposer.h"
#include "Rendering/MarkdownParserService.h"
#include "Rendering/NoteHtmlBody.h"
#include "Support/RawHtmlShapes.h"
#include "Support/TemporarySettings.h"
#include "Support/TestEnvironment.h"

#include <QtTest>

#include <optional>

// Registers Outcome with the meta-type system, which QTest needs before it can use the enum as a
// data column in addColumn and QFETCH and print it in QCOMPARE.
Q_DECLARE_METATYPE(EmailComposer::Outcome)

class EmailTest : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before any test. Redirecting the standard paths keeps the language setting changed
    // in outcomesAreToldInBothLanguages away from the user's own settings. PATH is read here,
    // before any test has changed it.
    void initTestCase()
    {
        TestEnvironment::isolateStandardPaths();
        QVERIFY(m_dir.isValid());
        // Several tests put their own directory first on PATH, and one replaces PATH with a single
        // empty directory. Keeping the starting value lets cleanup put it back and lets those
        // tests build on it.
        m_oldPath = qgetenv("PATH");
    }

    // Runs after each test function, so a PATH set up for one test never decides which xdg-email
    // the next test finds.
    void cleanup() { qputenv("PATH", m_oldPath); }

    // Subject and body travel as arguments of their own: nothing in them can
    // add a field, an attachment or an option.
    void arguments_data()
    {
        // Each row gives a subject and a body, and the exact argument list
        // EmailComposer::arguments must build from them, in order.
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("arguments");
        // With an empty subject and an empty body, neither flag is passed, not even with an empty
        // value. Only "--utf8" remains.
        QTest::newRow("empty") << ""
                               << "" << QStringList{"--utf8"};
        // Non-ASCII letters pass through unchanged. At this stage nothing is percent-encoded,
        // because xdg-email receives the text as plain arguments.
        QTest::newRow("Polish") << "Zażółć gęślą jaźń"
                                << "Łódź"
                                << QStringList{"--utf8", "--subject", "Zażółć gęślą jaźń", "--body",
                                               "Łódź"};
        // Characters that would mean something in a mailto address are passed literally, since
        // each value is an argument of its own.
        QTest::newRow("URL characters")
            << "& ? # + ="
            << "a=1&b=2?#"
            << QStringList{"--utf8", "--subject", "& ? # + =", "--body", "a=1&b=2?#"};
        // In the subject, each line break becomes one space. "\r\n" counts as a single break, so
        // "one\r\ntwo\nthree" gives "one two three". The body keeps its "\n" breaks.
        QTest::newRow("line breaks end no header")
            << "one\r\ntwo\nthree"
            << "line 1\nline 2"
            << QStringList{"--utf8", "--subject", "one two three", "--body", "line 1\nline 2"};
        // A value that looks like a mailto parameter stays part of the subject or body text and
        // adds no attachment.
        QTest::newRow("attachment injection")
            << "a&attach=/etc/passwd"
            << "b&attach=/etc/shadow"
            << QStringList{"--utf8", "--subject", "a&attach=/etc/passwd", "--body",
                           "b&attach=/etc/shadow"};
        // A value that starts with "--" still comes right after its own flag, so xdg-email reads
        // it as that flag's value and not as an option.
        QTest::newRow("looks like an option")
            << "--attach"
            << "--cc x@y" << QStringList{"--utf8", "--subject", "--attach", "--body", "--cc x@y"};
        // An empty subject is left out entirely, while a non-empty body still gets its "--body"
        // pair.
        QTest::newRow("no subject") << ""
                                    << "text" << QStringList{"--utf8", "--body", "text"};
    }

    void arguments()
    {
        QFETCH(QString, subject);
        QFETCH(QString, body);
        QFETCH(QStringList, arguments);
        // The comparison is exact, so the order "--utf8", subject pair, body pair is part of what
        // is tested.
        QCOMPARE(EmailComposer::arguments(subject, body), arguments);
    }

    // The body keeps what plain text can keep of the note: bullets,
    // numbers, task states, table rows, quotations, code lines, an image's
    // description and a link's address; never an object replacement
    // character. The page is the e-mail page of the rendered note, as sent.
    void bodyKeepsTheNotesStructure_data()
    {
        // Each row gives Markdown and the plain text that EmailComposer::plainText must make of
        // the e-mail page rendered from it.
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("text");
        // Inline emphasis disappears, and "&amp;" becomes "&". A single newline inside a paragraph
        // stays a line break, and paragraphs are separated by one blank line.
        QTest::newRow("heading and paragraph")
            << "# Heading\n\nSome **bold** &amp; more\ntext."
            << "Heading\n\nSome bold & more\ntext.";
        // Task items lose their "- " bullet and keep "[x]" or "[ ]". The image becomes its
        // alternative text in square brackets.
        QTest::newRow("list, numbers, tasks and an image")
            << "- apples\n\n1. first\n2. second\n\n- [x] done\n- [ ] open\n\n![an image](attachment://x)"
            << "- apples\n\n1. first\n2. second\n\n[x] done\n[ ] open\n\n[an image]";
        // An ordered list keeps its starting number (3, then 4). Each nesting level adds three
        // spaces of indentation. The trailing newline of the Markdown leaves no trailing line.
        QTest::newRow("nested lists and numbering from the start")
            << "3. three\n   - inner\n     - deeper\n4. four\n"
            << "3. three\n   - inner\n     - deeper\n4. four";
        // The header row is kept and the delimiter row is dropped. Cells are joined by " | ", and
        // code-span backticks are removed.
        QTest::newRow("table rows")
            << "| Size | Type |\n|---|---|\n| 8-bit | `i8` |\n| 16-bit | `i16` |"
            << "Size | Type\n8-bit | i8\n16-bit | i16";
        // Each quoted line keeps its "> " mark. The code fences go, but the code's own indentation
        // stays.
        QTest::newRow("quotation and code keep their lines")
            << "> quoted\n> more\n\n```\nfn main() {\n    x();\n}\n```"
            << "> quoted\n> more\n\nfn main() {\n    x();\n}";
        // Two trailing spaces make a line break, and a thematic break is written "---". A link
        // becomes "text (address)". A bare address appears once.
        QTest::newRow("line break, rule and link address")
            << "a  \nb\n\n---\n\n[site](https://example.org/p) https://example.org/q"
            << "a\nb\n\n---\n\nsite (https://example.org/p) https://example.org/q";
        // A literal U+FFFC is removed from the text. An image with an empty alternative text
        // leaves nothing, and the spaces around it collapse to one, giving "ab c".
        QTest::newRow("no object replacement character")
            << QString::fromUtf16(u"a\uFFFCb ![](x.png) c")
            << "ab c";
        QTest::newRow("blank line before and after a quotation")
            << "Akapit przed.\n\n> cytat\n> dalej\n\nAkapit po."
            << "Akapit przed.\n\n> cytat\n> dalej\n\nAkapit po.";
        // Two quotations separated by a blank line stay two blocks with the blank line between
        // them. They are not merged into one quotation.
        QTest::newRow("two quotations in a row stay apart") << "> one\n\n> two"
                                                            << "> one\n\n> two";
        // An empty line inside a quotation keeps a bare ">" with no trailing space. A nested
        // quotation is marked "> > ".
        QTest::newRow("a blank line inside a quotation keeps its mark")
            << "> a\n>\n> b\n>\n> > c"
            << "> a\n>\n> b\n>\n> > c";
        // Numbering starts at one below 9223372036854775807, the largest signed 64-bit value. The
        // third item repeats that value and does not wrap to a negative number.
        QTest::newRow("numbers stop at the largest")
            << "<ol start=\"9223372036854775806\"><li>a</li><li>b</li><li>c</li></ol>"
            << "9223372036854775806. a\n9223372036854775807. b\n9223372036854775807. c";
        // A browser shows what stands in a table outside its cells before it.
        QTest::newRow("text directly inside a table")
            << "Before.\n\n<table>loose <tr><td>a</td><td>b</td></tr>after</table>"
            << "Before.\n\nloose after\n\na | b";
        // A block placed directly in a row is moved in front of the table, as a browser does, and
        // the cell's text follows after a blank line.
        QTest::newRow("a block inside a row")
            << "<table><tbody><tr><div>moved</div><td>a</td></tr></tbody></table>"
            << "moved\n\na";
        // Cells that stand directly in the table form their own row, "x | y", ahead of the
        // explicit row "z".
        QTest::newRow("cells outside a row make one")
            << "<table><td>x</td><td>y</td><tr><td>z</td></tr></table>"
            << "x | y\nz";
        // The page's own styles and the note's stand before, between and
        // after the attributes the text reads, in any case.
        QTest::newRow("styles beside what the text reads")
            << "<a href=\"https://example.org/a\" STYLE=\"x\">one</a> "
               "<img style=\"y\" alt=\"two\" Style=\"z\"> "
               "<a style=\"a\" style=\"b\" href=\"mailto:c@example.org\">c@example.org</a>\n\n"
               "<ol style=\"p\" start=\"5\"><li STYLE=\"q\" value=\"9\" style=\"r\">nine</li>"
               "<li>ten</li></ol>\n\n"
               "<ul><li><input style=\"s\" type=\"checkbox\" checked style=\"t\"> done</li></ul>"
            << "one (https://example.org/a) [two] c@example.org\n\n9. nine\n10. ten\n\n"
               "[x] done";
    }

    void bodyKeepsTheNotesStructure()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, text);
        // Builds the page exactly as an e-mail is sent: the note body comes from
        // NoteHtmlBody::build with no third argument, and emailDocument wraps it in the light
        // theme's typography.
        const QString html = MarkdownParserService::emailDocument(
            QStringLiteral("Title"), NoteHtmlBody::build(MarkdownParserService(), markdown, {}),
            Theme::light().typography);
        // plainText returns an optional, and every row here requires a value.
        const std::optional<QString> body = EmailComposer::plainText(html);
        QVERIFY(body);
        QCOMPARE(*body, text);
        // This checks for U+FFFC on its own, apart from any expected text.
        QVERIFY(!body->contains(QChar(0xFFFC)));
    }

    // Raw HTML that never closes its elements nests them as deep as it
    // goes; the preview shows every word of it, and so does the message.
    void deepRawHtmlKeepsEveryWord_data()
    {
        // Each row is the number of unclosed "<div>" lines. The larger row makes sure text
        // extraction keeps working at great depth.
        QTest::addColumn<int>("depth");
        QTest::newRow("300 elements") << 300;
        QTest::newRow("100,000 elements") << 100000;
    }

    void deepRawHtmlKeepsEveryWord()
    {
        QFETCH(int, depth);
        QString markdown;
        QStringList lines;
        // Line i opens one more div that is never closed and holds the word i. The expected text
        // has each number on a line of its own.
        for (int i = 0; i < depth; ++i) {
            markdown += QStringLiteral("<div>%1\n").arg(i);
            lines << QString::number(i);
        }
        // The blank line ends the raw HTML block, so the last paragraph is parsed as Markdown. It
        // comes after one blank line: "...\n299\n\nLast paragraph of the note." for the 300 row.
        markdown += QStringLiteral("\nLast paragraph of the note.\n");
        const QString html = MarkdownParserService::emailDocument(
            QStringLiteral("Deep"), NoteHtmlBody::build(MarkdownParserService(), markdown, {}),
            Theme::light().typography);
        const std::optional<QString> body = EmailComposer::plainText(html);
        QVERIFY(body);
        QCOMPARE(*body, lines.join(u'\n') + QStringLiteral("\n\nLast paragraph of the note."));
    }

    // Raw HTML that a browser reshapes (text and cells where a table holds
    // neither, void elements libxml2 does not know, tables nested deeper
    // than a page nests) keeps every word in the message, in the order the
    // preview shows them.
    void rawHtmlKeepsEveryWordInOrder_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QStringList>("words");
        // The rows come from RawHtmlShapes, the same set the EPUB test uses, so both exports are
        // checked against the same inputs and words.
        RawHtmlShapes::addWordsKeptRows();
    }

    void rawHtmlKeepsEveryWordInOrder()
    {
        QFETCH(QString, markdown);
        QFETCH(QStringList, words);
        const QString html = MarkdownParserService::emailDocument(
            QStringLiteral("Shapes"), NoteHtmlBody::build(MarkdownParserService(), markdown, {}),
            Theme::light().typography);
        const std::optional<QString> body = EmailComposer::plainText(html);
        QVERIFY(body);
        // Static, so the expression is compiled only once across all rows.
        static const QRegularExpression space(QStringLiteral("\\s+"));
        // Splitting on any run of whitespace compares word order only, not line layout.
        QStringList found = body->split(space, Qt::SkipEmptyParts);
        // Cell separators, list bullets and quotation marks are the text's
        // own marks.
        found.removeIf([](const QString &word) {
            // Removes the marks that plain text adds: "|" between cells, "-" bullets, and tokens
            // made only of '>' characters. Empty tokens never reach this check because
            // SkipEmptyParts has already dropped them.
            return word == u'|' || word == u'-' || QStringView(word).count(u'>') == word.size();
        });
        QCOMPARE(found, words);
    }

    // Quotations and list items nested deeper than the limit are marked and
    // indented as that deep; every item keeps its marker and every word its
    // line.
    void deepNestingIsIndentedUpToTheLimit_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("text");
        // Both rows are built from the exported limit, so they follow it if it changes.
        const int limit = EmailBodyText::maxIndentLevels;
        // With limit + 1 quotation levels, only limit marks are written. For a limit of 3, "> > >
        // > deep" would become "> > > deep".
        QTest::newRow("quotation one level deeper than the limit")
            << QStringLiteral("> ").repeated(limit + 1) + QStringLiteral("deep")
            << QStringLiteral("> ").repeated(limit) + QStringLiteral("deep");
        QString items;
        QStringList lines;
        // Each line opens a new list starting at 7 inside the previous item, so every item reads
        // "7." Item i is indented by three spaces times min(i, limit). The last four items are all
        // indented as deep as the limit.
        for (int i = 0; i < limit + 4; ++i) {
            items += QStringLiteral("<ol start=\"7\"><li>w%1\n").arg(i);
            lines << QStringLiteral("   ").repeated(std::min(i, limit)) +
                    QStringLiteral("7. w%1").arg(i);
        }
        QTest::newRow("raw ordered items past the limit keep their numbers")
            << items << lines.join(u'\n');
    }

    void deepNestingIsIndentedUpToTheLimit()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, text);
        // The test uses the same page-building helper as deepNestingKeepsLinesShort.
        const std::optional<QString> body = EmailComposer::plainText(emailPage(markdown));
        QVERIFY(body);
        QCOMPARE(*body, text);
    }

    // However deep raw HTML nests lists and quotations, no line of the
    // message is longer than the limit's marks and its own words: the text
    // grows with the note.
    void deepNestingKeepsLinesShort_data()
    {
        // Each row gives an opening that is repeated 3000 times without ever being closed, one
        // line per word.
        QTest::addColumn<QString>("opening");
        QTest::newRow("ordered items") << QStringLiteral("<ol start=\"7\"><li>");
        QTest::newRow("bulleted items") << QStringLiteral("<ul><li>");
        QTest::newRow("task items")
            << QStringLiteral("<ul><li><input type=\"checkbox\" checked> ");
        QTest::newRow("quotations") << QStringLiteral("<blockquote>");
    }

    void deepNestingKeepsLinesShort()
    {
        QFETCH(QString, opening);
        QString markdown;
        // Word i is written as "w" followed by i, so the words run from w0 to w2999, one nesting
        // level deeper each time.
        for (int i = 0; i < 3000; ++i)
            markdown += opening + QStringLiteral("w%1\n").arg(i);
        const std::optional<QString> body =
            EmailComposer::plainText(emailPage(markdown + QStringLiteral("\nLast.\n")));
        QVERIFY(body);
        // The widest mark is a task's box, "[x] ".
        const qsizetype longest =
            4 * (EmailBodyText::maxIndentLevels + 1) + QStringLiteral("w2999").size();
        QStringList words;
        for (const QStringView line : QStringView(*body).split(u'\n')) {
            // On failure, the message shows the first 80 characters of the line that is too long.
            QVERIFY2(line.size() <= longest, qPrintable(line.left(80).toString()));
            // Keeps only the note's words and drops the numbers, bullets, boxes and quotation
            // marks, so every word is checked to arrive exactly once and in order.
            for (const QStringView word : line.split(u' ', Qt::SkipEmptyParts)) {
                if (word.startsWith(u'w') || word == u"Last.")
                    words << word.toString();
            }
        }
        QCOMPARE(words, RawHtmlShapes::numbered(QStringLiteral("w"), 3000) + QStringList{"Last."});
    }

    // xdg-email hands subject and body on as one percent-encoded address,
    // and the system takes no single argument over 128 KiB: a note that
    // would not fit is said to be too long, and nothing is started.
    void noteTooLongForTheCommandLine()
    {
        // This works out if the text is counted as the percent-encoded address against 131072
        // bytes. Forty thousand ASCII letters stay 40000 bytes. Each 'ż' is two UTF-8 bytes and
        // becomes six characters once encoded, so 10000 of them come to 60000 bytes, which fits.
        QVERIFY(EmailComposer::fitsCommandLine(QStringLiteral("S"), QString(40000, u'a')));
        QVERIFY(EmailComposer::fitsCommandLine(QStringLiteral("S"), QString(10000, u'\u017C')));
        // 30000 × 6 = 180000 bytes, which is over the limit. Fifty thousand spaces, at three
        // characters each once encoded, come to 150000 bytes, which is also over.
        QVERIFY(!EmailComposer::fitsCommandLine(QStringLiteral("S"), QString(30000, u'\u017C')));
        QVERIFY(!EmailComposer::fitsCommandLine(QStringLiteral("S"), QString(50000, u' ')));

        bool launched = false;
        // The constructor takes the function that starts the program: it receives the program, its
        // arguments and a callback for the exit code. This one only records that it was called.
        const EmailComposer composer(
            [&launched](const QString &, const QStringList &, std::function<void(int)> ended) {
                launched = true;
                ended(0);
            });
        std::optional<EmailComposer::Outcome> outcome;
        // The body is HTML and is measured after conversion to text. The outcome is read right
        // after the call without waiting, so tooLong is reported synchronously and before any
        // launch.
        composer.composeEmail(QStringLiteral("Long"),
                              QStringLiteral("<p>") + QString(30000, u'\u017C') +
                                  QStringLiteral("</p>"),
                              [&outcome](EmailComposer::Outcome o) { outcome = o; });
        QCOMPARE(outcome, std::optional(EmailComposer::Outcome::tooLong));
        QVERIFY(!launched);
    }

    // Each outcome is told in both languages, the way it happened.
    void outcomesAreToldInBothLanguages_data()
    {
        // Each row pairs an outcome with the opening of its Polish and its English message.
        QTest::addColumn<EmailComposer::Outcome>("outcome");
        QTest::addColumn<QString>("polish");
        QTest::addColumn<QString>("english");
        QTest::newRow("no mail program") << EmailComposer::Outcome::noMailProgram
                                         << "Nie udało się otworzyć żadnego programu pocztowego"
                                         << "No mail program could be opened";
        QTest::newRow("too long") << EmailComposer::Outcome::tooLong
                                  << "Notatka jest zbyt długa"
                                  << "The note is too long";
        QTest::newRow("failed") << EmailComposer::Outcome::failed << "Nie można wysłać e-maila"
                                << "Cannot send email";
        QTest::newRow("unreadable") << EmailComposer::Outcome::unreadable
                                    << "Nie udało się odczytać całej notatki"
                                    << "The note could not be read to its end";
    }

    void outcomesAreToldInBothLanguages()
    {
        QFETCH(EmailComposer::Outcome, outcome);
        QFETCH(QString, polish);
        QFETCH(QString, english);
        // The language change below goes through TemporarySettings, which the test keeps alive
        // until the end of the row.
        TemporarySettings settings;
        // Without a language set, the message is Polish. startsWith leaves room for anything that
        // follows the sentence.
        QVERIFY(EmailComposer::outcomeText(outcome).startsWith(polish));
        settings.settings().setAppLanguage(QStringLiteral("en"));
        QVERIFY(EmailComposer::outcomeText(outcome).startsWith(english));
        // A composed message needs no notice, so its text is empty in either language.
        QVERIFY(EmailComposer::outcomeText(EmailComposer::Outcome::composed).isEmpty());
    }

    // A stand-in xdg-email on the PATH records what it was started with.
    void startsTheMailProgramWithArguments()
    {
        const QString bin = m_dir.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(bin));
        const QString record = m_dir.filePath(QStringLiteral("args"));
        QFile script(QDir(bin).filePath(QStringLiteral("xdg-email")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script writes each argument followed by a NUL byte, so arguments that contain spaces
        // or newlines stay apart. It writes into a ".tmp" file first and renames it afterwards, so
        // the record appears only once it is complete.
        script.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > "
                                    "'%1.tmp'\nmv '%1.tmp' '%1'\n")
                         .arg(record)
                         .toUtf8());
        script.close();
        // Only the owner may run the script, which is enough for the test's own process.
        QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ExeOwner));
        // Putting this directory first makes this script the xdg-email that is found. cleanup
        // restores PATH afterwards.
        qputenv("PATH", bin.toUtf8() + ':' + m_oldPath);

        std::optional<EmailComposer::Outcome> composed;
        // Without a launcher argument, EmailComposer starts the xdg-email found on PATH, as the
        // recorded arguments below show. The subject holds '&' and '?' and the body holds an HTML
        // entity.
        EmailComposer().composeEmail(QStringLiteral("Zakupy & plan?"),
                                     QStringLiteral("<p>Mleko &amp; chleb</p>"),
                                     [&composed](EmailComposer::Outcome o) { composed = o; });
        // The outcome comes only once the process has ended. QTRY keeps the event loop running for
        // up to 30 seconds while it waits.
        QTRY_VERIFY_WITH_TIMEOUT(composed.has_value(), 30000);
        QCOMPARE(*composed, EmailComposer::Outcome::composed);
        QVERIFY(QFile::exists(record));
        QFile recorded(record);
        QVERIFY(recorded.open(QIODevice::ReadOnly));
        const QList<QByteArray> parts = recorded.readAll().split('\0');
        QStringList arguments;
        // The record ends with a NUL, so the last piece after the split is empty. Hence the loop
        // stops one short of the end.
        for (qsizetype i = 0; i + 1 < parts.size(); ++i)
            arguments << QString::fromUtf8(parts[i]);
        // The subject arrives exactly as given, and the body arrives as plain text with "&amp;"
        // turned into "&".
        QCOMPARE(arguments,
                 (QStringList{"--utf8", "--subject", "Zakupy & plan?", "--body", "Mleko & chleb"}));
    }

    // Only the launcher's exit status tells whether a mail program took the
    // message: with none set up, xdg-email fails a moment after it started.
    void exitStatusDecides_data()
    {
        // Each row gives the body of a shell script that becomes xdg-email, and the outcome its
        // ending must produce.
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<EmailComposer::Outcome>("composed");
        // The sleep keeps the launcher running for a moment, so an outcome given at start time
        // instead of at exit would be caught.
        QTest::newRow("ends well") << QByteArray("sleep 0.2\nexit 0\n")
                                   << EmailComposer::Outcome::composed;
        // Exit status 3 counts as no mail program. Status 4 in the next row counts as failed.
        QTest::newRow("no method available")
            << QByteArray("sleep 0.2\necho 'xdg-email: no method available' >&2\nexit 3\n")
            << EmailComposer::Outcome::noMailProgram;
        QTest::newRow("mail program failed") << QByteArray("exit 4\n")
                                             << EmailComposer::Outcome::failed;
        // A process killed by a signal ends abnormally, and that is reported as failed.
        QTest::newRow("killed") << QByteArray("kill -9 $$\n") << EmailComposer::Outcome::failed;
    }

    void exitStatusDecides()
    {
        QFETCH(QByteArray, script);
        QFETCH(EmailComposer::Outcome, composed);
        // Each row gets its own directory, named after its data tag, so every script lives in a
        // file of its own.
        const QString bin = m_dir.filePath(QStringLiteral("status-") + QTest::currentDataTag());
        QVERIFY(QDir().mkpath(bin));
        QFile file(QDir(bin).filePath(QStringLiteral("xdg-email")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + script);
        file.close();
        QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        qputenv("PATH", bin.toUtf8() + ':' + m_oldPath);

        // Counting the calls shows that the callback runs exactly once per message.
        int answers = 0;
        std::optional<EmailComposer::Outcome> result;
        EmailComposer().composeEmail(QStringLiteral("S"), QStringLiteral("<p>x</p>"),
                                     [&](EmailComposer::Outcome outcome) {
                                         ++answers;
                                         result = outcome;
                                     });
        // The answer never comes before the launcher has ended.
        QCOMPARE(answers, 0);
        // Waits up to 30 seconds for the single answer while events are processed.
        QTRY_COMPARE_WITH_TIMEOUT(answers, 1, 30000);
        QCOMPARE(result, std::optional(composed));
    }

    void noMailProgramGivesFalse()
    {
        // PATH is set to this empty directory alone, so no xdg-email can be found.
        const QString empty = m_dir.filePath(QStringLiteral("empty"));
        QVERIFY(QDir().mkpath(empty));
        qputenv("PATH", empty.toUtf8());
        bool launched = false;
        const EmailComposer composer(
            [&launched](const QString &, const QStringList &, std::function<void(int)> ended) {
                launched = true;
                ended(0);
            });
        std::optional<EmailComposer::Outcome> composed;
        // The result is compared without waiting, and the launcher was never called. The program
        // is looked up, and its absence reported, before anything is started.
        composer.composeEmail(QStringLiteral("S"), QStringLiteral("<p>x</p>"),
                              [&composed](EmailComposer::Outcome o) { composed = o; });
        QCOMPARE(composed, std::optional(EmailComposer::Outcome::noMailProgram));
        QVERIFY(!launched);
        // Found but not startable.
        qputenv("PATH", m_oldPath);
        const QString bin = m_dir.filePath(QStringLiteral("bin2"));
        QVERIFY(QDir().mkpath(bin));
        QFile script(QDir(bin).filePath(QStringLiteral("xdg-email")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The file is on PATH and executable, but its interpreter does not exist, so the process
        // fails to start.
        script.write("#!/no/such/interpreter\n");
        script.close();
        QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        qputenv("PATH", bin.toUtf8());
        // Clearing the old outcome keeps the wait below from being satisfied by the first part's
        // result.
        composed.reset();
        EmailComposer().composeEmail(QStringLiteral("S"), QStringLiteral("<p>x</p>"),
                                     [&composed](EmailComposer::Outcome o) { composed = o; });
        QTRY_VERIFY_WITH_TIMEOUT(composed.has_value(), 30000);
        // A program that is found but cannot be started is also reported as noMailProgram, not as
        // failed. This answer arrives asynchronously.
        QCOMPARE(*composed, EmailComposer::Outcome::noMailProgram);
    }

private:
    // Builds the e-mail page in the same way as bodyKeepsTheNotesStructure, so the deep-nesting
    // tests see what would really be sent.
    static QString emailPage(const QString &markdown)
    {
        return MarkdownParserService::emailDocument(
            QStringLiteral("Deep"), NoteHtmlBody::build(MarkdownParserService(), markdown, {}),
            Theme::light().typography);
    }

    // One temporary directory for the whole test case. It holds the bin directories with their
    // xdg-email scripts and the argument record.
    QTemporaryDir m_dir;
    // The PATH value from before any test ran; cleanup restores it.
    QByteArray m_oldPath;
};

// QTEST_MAIN provides an application object and an event loop, which the QTRY waits need to
// receive the launcher's end.
QTEST_MAIN(EmailTest)

#include "tst_email.moc"
