/*
 * Runs TextFormatting's edit planners from a table of rows, plus one direct test. In each row,
 * CaretText parses the "before" text into plain text and a selection. run then sends the named
 * command to a planner. The returned TextEditPlan is applied to the text and marked back with its
 * selection, so one string can be compared with "after". The direct test checks that a table
 * template inserted at the end of a line goes on a line of its own.
 */
#include "Editor/Text/TextFormatting.h"

#include "Support/CaretText.h"

#include <QtTest>

// Each row: a text with its selection ("|" caret, «…» selection), a command
// with its argument, and the text and selection it leaves.
class TestTextFormatting : public QObject
{
    Q_OBJECT

private slots:
    void commands_data();
    void commands();
    void tableTemplateLandsOnItsOwnLine();
};

namespace {

// Any command name not matched below falls through to toggleLinePrefix, so the "prefix" rows rely
// on that fallback.
TextEditPlan run(const QString &command, const QString &argument, const CaretText::Marked &m)
{
    // The same marker goes on both sides, and the last argument is the placeholder inserted and
    // selected when nothing is selected, as in the first bold row.
    if (command == QLatin1String("bold"))
        return TextFormatting::wrapSelection(m.text, m.selection, u"**"_qs, u"**"_qs,
                                             u"bold text"_qs);
    if (command == QLatin1String("italic"))
        return TextFormatting::wrapSelection(m.text, m.selection, u"*"_qs, u"*"_qs,
                                             u"italic text"_qs);
    if (command == QLatin1String("code"))
        return TextFormatting::wrapSelection(m.text, m.selection, u"`"_qs, u"`"_qs, u"code"_qs);
    if (command == QLatin1String("block"))
        return TextFormatting::insertBlock(m.text, m.selection, argument);
    if (command == QLatin1String("link"))
        return TextFormatting::insertLink(m.text, m.selection);
    // The argument holds the heading level as text; toInt gives 0 for text that is not a number.
    if (command == QLatin1String("heading"))
        return TextFormatting::setHeading(m.text, m.selection, argument.toInt());
    return TextFormatting::toggleLinePrefix(m.text, m.selection, argument);
}

} // namespace

void TestTextFormatting::commands_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("after");

    // The row name becomes the Qt Test row tag, so each name must be unique in this table.
    auto row = [](const char *name, const QString &before, const QString &command,
                  const QString &argument, const QString &after) {
        QTest::newRow(name) << before << command << argument << after;
    };

    // Inline markers.
    row("bold with nothing selected", u"a |b"_qs, u"bold"_qs, {}, u"a **«bold text»**b"_qs);
    row("bold wraps a selection", u"a «word» b"_qs, u"bold"_qs, {}, u"a **«word»** b"_qs);
    row("bold on a selection with its markers unwraps", u"a «**word**» b"_qs, u"bold"_qs, {},
        u"a «word» b"_qs);
    row("bold with markers just outside unwraps", u"a **«word»** b"_qs, u"bold"_qs, {},
        u"a «word» b"_qs);
    // Four stars with nothing between them are not treated as an empty bold pair to strip, so they
    // get wrapped.
    row("four stars alone are wrapped again", u"«****»"_qs, u"bold"_qs, {}, u"**«****»**"_qs);
    // Italic removes one star from each side of a bold selection, leaving single-star markers.
    row("italic takes one star off a bold selection", u"«**x**»"_qs, u"italic"_qs, {}, u"«*x*»"_qs);
    row("markers outside at the text's ends", u"*«x»*"_qs, u"italic"_qs, {}, u"«x»"_qs);
    // A marker only before the selection is no pair, so the planner wraps instead of unwrapping.
    row("only a prefix outside wraps", u"*«x» "_qs, u"italic"_qs, {}, u"**«x»* "_qs);
    row("inline code", u"«x»"_qs, u"code"_qs, {}, u"`«x»`"_qs);

    // Blocks.
    row("block at the start of the text", u"|abc"_qs, u"block"_qs, u"---"_qs, u"---\n|abc"_qs);
    row("block right after a line break", u"a\n|b"_qs, u"block"_qs, u"---"_qs, u"a\n---\n|b"_qs);
    // Mid-line, the block gets a line break on each side and the caret lands where the rest of the
    // line resumes.
    row("block in the middle of a line", u"ab|c"_qs, u"block"_qs, u"---"_qs, u"ab\n---\n|c"_qs);
    // The selection is replaced, and the caret ends after the break that follows the block.
    row("block replaces the selection", u"a«bc»"_qs, u"block"_qs, u"```\ncode\n```"_qs,
        u"a\n```\ncode\n```\n|"_qs);

    // Links.
    row("link with nothing selected", u"see |"_qs, u"link"_qs, {}, u"see [«link text»](url)"_qs);
    row("link on a selected address", u"«https://example.org»"_qs, u"link"_qs, {},
        u"[«link text»](https://example.org)"_qs);
    row("link on plain http", u"«http://x»"_qs, u"link"_qs, {}, u"[«link text»](http://x)"_qs);
    // Text that is not an http(s) address becomes the link text, and the "url" placeholder is
    // selected instead.
    row("link on other text selects url", u"«Docs»"_qs, u"link"_qs, {}, u"[Docs](«url»)"_qs);

    // Headings.
    row("heading 2 on an ordinary line", u"ti|tle\nnext"_qs, u"heading"_qs, u"2"_qs,
        u"## ti|tle\nnext"_qs);
    row("heading 2 on a level-1 heading", u"# ti|tle"_qs, u"heading"_qs, u"2"_qs, u"## ti|tle"_qs);
    row("heading 2 on a level-2 heading removes it", u"## ti|tle"_qs, u"heading"_qs, u"2"_qs,
        u"ti|tle"_qs);
    // The whole marker and its space are removed, so a caret inside them moves to the line start.
    row("removing the marker with the caret inside it", u"#|# title"_qs, u"heading"_qs, u"2"_qs,
        u"|title"_qs);
    row("heading replaces a tab-separated marker", u"###\tx|"_qs, u"heading"_qs, u"1"_qs,
        u"# x|"_qs);
    row("hashes followed by a line break keep the break", u"#|\nnext"_qs, u"heading"_qs, u"2"_qs,
        u"## #|\nnext"_qs);
    // Seven hashes are beyond the six heading levels, so the planner prepends a new marker rather
    // than replacing them.
    row("seven hashes are no marker", u"#######|"_qs, u"heading"_qs, u"1"_qs, u"# #######|"_qs);
    row("heading over two lines changes the first", u"«a\nb»"_qs, u"heading"_qs, u"1"_qs,
        u"# |a\nb"_qs);

    // Line prefixes.
    row("prefix added", u"ite|m"_qs, u"prefix"_qs, u"- "_qs, u"- ite|m"_qs);
    row("prefix removed", u"- ite|m"_qs, u"prefix"_qs, u"- "_qs, u"ite|m"_qs);
    row("bullet toggle on a task line", u"- [ ] t|"_qs, u"prefix"_qs, u"- "_qs, u"[ ] t|"_qs);
    // The prefix goes before any leading indentation, which is kept.
    row("prefix before indentation", u"  x|"_qs, u"prefix"_qs, u"> "_qs, u">   x|"_qs);
    row("caret stays at the line start", u"|- x"_qs, u"prefix"_qs, u"- "_qs, u"|x"_qs);
    row("numbered prefix on a later line", u"a\nb|"_qs, u"prefix"_qs, u"1. "_qs, u"a\n1. b|"_qs);
}

void TestTextFormatting::commands()
{
    QFETCH(QString, before);
    QFETCH(QString, command);
    QFETCH(QString, argument);
    QFETCH(QString, after);

    const CaretText::Marked marked = CaretText::parse(before);
    const TextEditPlan plan = run(command, argument, marked);
    // No row expects the plan to keep the editor's existing selection.
    QVERIFY(!plan.keepsSelection);
    QCOMPARE(CaretText::mark(plan.appliedTo(marked.text), plan.selection), after);
}

void TestTextFormatting::tableTemplateLandsOnItsOwnLine()
{
    const QString table =
        u"| Column 1 | Column 2 | Column 3 |\n|----------|----------|----------|\n"
        u"| Cell 1   | Cell 2   | Cell 3   |\n| Cell 4   | Cell 5   | Cell 6   |"_qs;
    // Caret at offset 5 with length 0 is the end of "intro", so the block needs a leading line
    // break.
    const TextEditPlan plan = TextFormatting::insertBlock(u"intro"_qs, {5, 0}, table);
    QCOMPARE(plan.appliedTo(u"intro"_qs), u"intro\n"_qs + table + u"\n"_qs);
    // Worked out: "intro\n" is 6 characters, then the table, then its closing break, so the caret
    // sits at 6 + table.size() + 1 = 7 + table.size(), the end of the text.
    QCOMPARE(plan.selection, (TextRange{qsizetype(7 + table.size()), 0}));
}

QTEST_GUILESS_MAIN(TestTextFormatting)
#include "tst_textformatting.moc"
