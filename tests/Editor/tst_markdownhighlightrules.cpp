/*
 * Checks the per-line colouring rules without a GUI. describe colours a note one line at a time,
 * passing each line's resulting state into the next line and telling it whether any later line
 * holds a fence. It then writes each run as its text followed by a style code, and colouring
 * compares that string with the expected row. cheapStateMatchesColouring checks that nextState
 * agrees with the state a full colouring leaves, and that the state survives a round trip through
 * an int.
 */
#include "Editor/Highlighting/MarkdownHighlightRules.h"

#include <QtTest>

using namespace MarkdownHighlightRules;

// The colouring of a note, line by line. Each expected line lists its runs
// as text{style}: the font (b base, h heading, B bold, i italic, c code),
// the colour (t text, h heading, l link, c code, q quote, a accent), then
// "~" for the code background and "_" for an underline.
class TestMarkdownHighlightRules : public QObject
{
    Q_OBJECT

private slots:
    void colouring_data();
    void colouring();
    void cheapStateMatchesColouring();
};

namespace {

// Each table is indexed by the enum's integer value, so the letters must stay in the enums' order.
// For example, heading font with heading colour gives "hh", and code font with code colour and the
// code background gives "cc~".
QString code(const CharStyle &style)
{
    static const char fonts[] = "bhBic";
    static const char colors[] = "thlcqa";
    QString result;
    result += QLatin1Char(fonts[int(style.font)]);
    result += QLatin1Char(colors[int(style.color)]);
    if (style.codeBackground)
        result += QLatin1Char('~');
    if (style.underline)
        result += QLatin1Char('_');
    return result;
}

QString describe(const QString &note)
{
    // Splitting on '\n' gives an empty note one empty line with no runs, so it describes as an
    // empty string. A trailing newline adds one more empty line.
    const QStringList lines = note.split(QLatin1Char('\n'));
    QStringList described;
    LineState state;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // An opening fence colours only when a closer lies somewhere below, as the unclosed-fence
        // row shows, so every later line is scanned for each line.
        bool fenceFollows = false;
        for (qsizetype j = i + 1; j < lines.size(); ++j)
            fenceFollows = fenceFollows || containsFence(lines.at(j));
        const LineResult result = highlightLine(lines.at(i), state, fenceFollows);
        QString line;
        // Each run is written as its slice of the line and then its code in braces, so "a `b` c"
        // becomes "a {bt}`b`{cc~} c{bt}".
        for (const StyleRun &run : result.runs)
            line += lines.at(i).mid(run.start, run.length) + u'{' + code(run.style) + u'}';
        described << line;
        // Carrying the state forward is what lets an opened fence or quote change the lines after
        // it.
        state = result.next;
    }
    return described.join(QLatin1Char('\n'));
}

} // namespace

void TestMarkdownHighlightRules::colouring_data()
{
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("expected");

    auto row = [](const char *name, const QString &note, const QString &expected) {
        QTest::newRow(name) << note << expected;
    };

    row("plain text", u"hello"_qs, u"hello{bt}"_qs);
    row("empty note", QString(), QString());
    row("heading levels", u"# one\n###### six\n####### seven"_qs,
        u"# one{hh}\n###### six{hh}\n####### seven{bt}"_qs);
    row("hash before a word is a tag, not a heading", u"#tag here"_qs, u"#tag{ba} here{bt}"_qs);
    row("hashes alone are an empty heading, the next line is not", u"##\nnext"_qs,
        u"##{hh}\nnext{bt}"_qs);
    row("bold inside a heading keeps the heading colour", u"# a **b**"_qs, u"# a {hh}**b**{Bh}"_qs);
    row("bold with underscores", u"x __y__"_qs, u"x {bt}__y__{Bt}"_qs);
    row("italic", u"an *it* word"_qs, u"an {bt}*it*{it} word{bt}"_qs);
    row("star touching a star is not italic", u"**b** and *i*"_qs, u"**b**{Bt} and {bt}*i*{it}"_qs);
    row("underscores inside a name", u"one_two_three"_qs, u"one{bt}_two_{it}three{bt}"_qs);
    row("inline code", u"a `b` c"_qs, u"a {bt}`b`{cc~} c{bt}"_qs);
    row("fenced code resets earlier passes", u"```\n# not\n**x**\n```"_qs,
        u"```{ct~}\n# not{ct~}\n**x**{ct~}\n```{ct~}"_qs);
    row("links and tags inside a fence still show", u"```\n[a](b) #t\n```"_qs,
        u"```{ct~}\n[a](b){cl~_} #t{ca~}\n```{ct~}"_qs);
    row("unclosed fence colours nothing", u"```\ncode"_qs, u"```{bt}\ncode{bt}"_qs);
    row("fence pair within one line", u"a ```b``` c"_qs, u"a {bt}```b```{ct~} c{bt}"_qs);
    // The third fence has no closer below it, so it and the lines after it stay plain.
    row("second fence pair after a closed one", u"```\nx\n```\ny\n```\nz"_qs,
        u"```{ct~}\nx{ct~}\n```{ct~}\ny{bt}\n```{bt}\nz{bt}"_qs);
    row("link", u"see [a](b)"_qs, u"see {bt}[a](b){bl_}"_qs);
    row("image like a link", u"![a](b.png)"_qs, u"![a](b.png){bl_}"_qs);
    row("quote with lazy continuation", u"> q\nlazy\n\nafter"_qs,
        u"> q{bq}\nlazy{bq}\n\nafter{bt}"_qs);
    row("blank line of spaces ends a quote", u">q\n  \t\nx"_qs, u">q{bq}\n  \t{bt}\nx{bt}"_qs);
    row("indented quote sign starts no quote", u"  > q"_qs, u"  > q{bt}"_qs);
    row("task items", u"- [ ] todo\n- [x] done"_qs, u"- [ ] todo{ba}\n- [x] done{ba}"_qs);
    row("indented or capital X task is not coloured", u"  - [ ] a\n- [X] b"_qs,
        u"  - [ ] a{bt}\n- [X] b{bt}"_qs);
    row("tag takes the whitespace before it", u"a #b/c d"_qs, u"a{bt} #b/c{ba} d{bt}"_qs);
    row("tag with Polish letters", u"x #zażółć"_qs, u"x{bt} #zażółć{ba}"_qs);
    row("hash inside a word is no tag", u"a#b"_qs, u"a#b{bt}"_qs);
}

void TestMarkdownHighlightRules::colouring()
{
    QFETCH(QString, note);
    QFETCH(QString, expected);
    QCOMPARE(describe(note), expected);
}

void TestMarkdownHighlightRules::cheapStateMatchesColouring()
{
    // These lines cover a quote ended by a blank line, a fence on a lazy quote line, three fences
    // on one line and a four-backtick fence.
    const QStringList lines = {u"> q"_qs, u"lazy ```"_qs, u""_qs, u"``` ``` ```"_qs,
                               u"x"_qs,   u"````"_qs,     u"y"_qs};
    LineState full;
    LineState cheap;
    for (const QString &line : lines) {
        // nextState takes no flag for later fences, so the full colouring is run with that flag
        // set to true to compare like with like.
        full = highlightLine(line, full, true).next;
        cheap = nextState(line, cheap);
        QCOMPARE(cheap, full);
        // The int form is what the highlighter keeps per block, so every state must come back
        // unchanged.
        QCOMPARE(LineState::fromInt(full.toInt()), full);
    }
    // -1 is the user state a QTextBlock has before one is set, and it must read as the starting
    // state.
    QCOMPARE(LineState::fromInt(-1), LineState());
}

QTEST_GUILESS_MAIN(TestMarkdownHighlightRules)
#include "tst_markdownhighlightrules.moc"
