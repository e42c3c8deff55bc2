/*
 * Checks EditingKeys, which turns a key press on a text and its selection into an optional
 * TextEditPlan; no plan means the key keeps its ordinary effect. Rows are written in CaretText
 * notation and parsed into text and selection. A returned plan is applied with appliedTo, and its
 * new selection is marked back into the same notation for comparison. keys covers single presses:
 * brackets, quotes, Backspace, Tab, Shift+Tab and Return on list lines. typing replays whole
 * strings one character at a time and supplies ordinary typing itself wherever no plan comes back.
 */
#include "Editor/Text/EditingKeys.h"

#include "Support/CaretText.h"

#include <QtTest>

// Each row: a text with its selection ("|" caret, «…» selection), a key,
// and the text the rule leaves, or "default" where the key keeps its
// ordinary meaning ("nothing" where it does nothing at all).
class TestEditingKeys : public QObject
{
    Q_OBJECT

private slots:
    void keys_data();
    void keys();
    void typing_data();
    void typing();
};

namespace {

// Maps a row's key name to its EditingKeys rule. Any other string goes to typeText as the typed
// text, which is how a two-character key such as "()" reaches typeText and gets no plan.
std::optional<TextEditPlan> planFor(const QString &key, const CaretText::Marked &before)
{
    if (key == QLatin1String("Tab"))
        return EditingKeys::indent(before.text, before.selection);
    if (key == QLatin1String("Shift+Tab"))
        return EditingKeys::outdent(before.text, before.selection);
    if (key == QLatin1String("Backspace"))
        return EditingKeys::backspace(before.text, before.selection);
    if (key == QLatin1String("Return"))
        return EditingKeys::newline(before.text, before.selection);
    return EditingKeys::typeText(before.text, before.selection, key);
}

} // namespace

void TestEditingKeys::keys_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("after");

    auto row = [](const char *name, const QString &before, const QString &key,
                  const QString &after) { QTest::newRow(name) << before << key << after; };

    // Brackets and quotes.
    row("bracket wraps a selected word", u"a «word» b"_qs, u"("_qs, u"a («word») b"_qs);
    row("bracket without selection pairs", u"ab|"_qs, u"("_qs, u"ab(|)"_qs);
    row("square bracket pairs", u"|x"_qs, u"["_qs, u"[|]x"_qs);
    row("brace pairs", u"|"_qs, u"{"_qs, u"{|}"_qs);
    row("closing bracket before the same bracket steps over", u"(x|)"_qs, u")"_qs, u"(x)|"_qs);
    row("square bracket before its close steps over", u"- [ |]"_qs, u"]"_qs, u"- [ ]|"_qs);
    row("brace before its close steps over", u"{|}"_qs, u"}"_qs, u"{}|"_qs);
    // Stepping over needs the character right after the caret to be the same closing kind. Another
    // kind, a letter, the end of the text or a selection all leave the key alone.
    row("closing bracket before another kind is ordinary", u"(|]"_qs, u")"_qs, u"default"_qs);
    row("closing bracket before a letter is ordinary", u"(|x"_qs, u")"_qs, u"default"_qs);
    row("closing bracket at the end is ordinary", u"x|"_qs, u"]"_qs, u"default"_qs);
    row("closing bracket over a selection is ordinary", u"«)»)"_qs, u")"_qs, u"default"_qs);
    row("letter is ordinary", u"ab|"_qs, u"x"_qs, u"default"_qs);
    row("two characters at once are ordinary", u"ab|"_qs, u"()"_qs, u"default"_qs);
    row("quote before the same quote steps over", u"say \"hi|\""_qs, u"\""_qs, u"say \"hi\"|"_qs);
    row("quote elsewhere pairs", u"ab |"_qs, u"\""_qs, u"ab \"|\""_qs);
    // A quote typed right after a letter, digit or combining mark gets no plan, so it is typed
    // alone. The rows include non-ASCII letters and a letter encoded as a surrogate pair, where
    // the character before the caret spans two UTF-16 units.
    row("apostrophe inside a word is typed alone", u"don|t"_qs, u"'"_qs, u"default"_qs);
    row("quote after a digit is typed alone", u"12|"_qs, u"\""_qs, u"default"_qs);
    row("quote after a Polish letter is typed alone", u"ż|"_qs, u"'"_qs, u"default"_qs);
    row("quote after a combining mark is typed alone", u"e\u0301|"_qs, u"'"_qs, u"default"_qs);
    row("quote after a letter outside the basic plane is typed alone", u"\U0001D400|"_qs, u"'"_qs,
        u"default"_qs);
    // A preceding letter holds back only pairing: stepping over a partner and wrapping a selection
    // still apply.
    row("quote after a letter still steps over its partner", u"'ab|'"_qs, u"'"_qs, u"'ab'|"_qs);
    row("quote after a letter still wraps a selection", u"a«b»"_qs, u"'"_qs, u"a'«b»'"_qs);
    row("quote after punctuation pairs", u"(|)"_qs, u"\""_qs, u"(\"|\")"_qs);
    row("apostrophe before another quote kind pairs", u"a |\""_qs, u"'"_qs, u"a '|'\""_qs);
    row("backtick wraps a selection", u"«code»"_qs, u"`"_qs, u"`«code»`"_qs);
    row("backtick before a backtick steps over", u"`x|`"_qs, u"`"_qs, u"`x`|"_qs);

    // Backspace.
    row("backspace inside an empty pair removes both", u"a(|)b"_qs, u"Backspace"_qs, u"a|b"_qs);
    row("backspace inside empty quotes removes both", u"\"|\""_qs, u"Backspace"_qs, u"|"_qs);
    row("backspace after the closing bracket", u"()|"_qs, u"Backspace"_qs, u"default"_qs);
    row("backspace between unmatched brackets", u"(|]"_qs, u"Backspace"_qs, u"default"_qs);
    row("backspace at the start", u"|()"_qs, u"Backspace"_qs, u"default"_qs);
    row("backspace at the end", u"(|"_qs, u"Backspace"_qs, u"default"_qs);
    row("backspace with a selection", u"«(»)"_qs, u"Backspace"_qs, u"default"_qs);

    // Tab and Shift-Tab.
    row("tab indents the line, caret moves along", u"ab|cd"_qs, u"Tab"_qs, u"    ab|cd"_qs);
    row("tab on a later line", u"x\nab|c"_qs, u"Tab"_qs, u"x\n    ab|c"_qs);
    row("tab over two lines indents the first only", u"a«b\nc»d"_qs, u"Tab"_qs, u"    a|b\ncd"_qs);
    // Shift+Tab removes up to four leading spaces and never a tab. The caret moves back by the
    // number removed but not past the line start: in "  |  x" it goes from 2 to 0.
    row("shift-tab removes at most four spaces", u"      |x"_qs, u"Shift+Tab"_qs, u"  |x"_qs);
    row("shift-tab removes fewer spaces", u"  a|b"_qs, u"Shift+Tab"_qs, u"a|b"_qs);
    row("shift-tab with the caret among the spaces", u"  |  x"_qs, u"Shift+Tab"_qs, u"|x"_qs);
    row("shift-tab on a tab does nothing", u"\tx|"_qs, u"Shift+Tab"_qs, u"nothing"_qs);
    row("shift-tab without indentation does nothing", u"x|"_qs, u"Shift+Tab"_qs, u"nothing"_qs);

    // Return: tasks.
    row("checked task continues unchecked", u"- [x] done|"_qs, u"Return"_qs,
        u"- [x] done\n- [ ] |"_qs);
    row("empty task ends the list", u"- [ ] |"_qs, u"Return"_qs, u"\n|"_qs);
    row("empty checked task ends the list", u"- [x] |"_qs, u"Return"_qs, u"\n|"_qs);
    row("task marker with one more space continues", u"- [ ]  |"_qs, u"Return"_qs,
        u"- [ ]  \n- [ ] |"_qs);
    row("capital X task continues as a bullet", u"- [X] a|"_qs, u"Return"_qs, u"- [X] a\n- |"_qs);
    row("indented task keeps its indentation", u"  - [ ] t|"_qs, u"Return"_qs,
        u"  - [ ] t\n  - [ ] |"_qs);

    // Return: bullets.
    row("bullet continues", u"- a|"_qs, u"Return"_qs, u"- a\n- |"_qs);
    row("star bullet continues", u"* item|"_qs, u"Return"_qs, u"* item\n* |"_qs);
    row("empty bullet ends the list", u"x\n- |"_qs, u"Return"_qs, u"x\n\n|"_qs);
    row("empty bullet before more text", u"- |\nb"_qs, u"Return"_qs, u"\n|b"_qs);
    row("middle of an item splits it", u"- a|b"_qs, u"Return"_qs, u"- a\n- |b"_qs);
    row("right after the marker with text behind", u"- |b"_qs, u"Return"_qs, u"- \n- |b"_qs);
    row("selection in an item is replaced", u"- a«b»c"_qs, u"Return"_qs, u"- a\n- |c"_qs);
    // Where no list rule applies, Return still returns a plan: a plain line feed with the caret
    // after it. The indentation of such a line is not repeated.
    row("hyphen without space is ordinary", u"-|"_qs, u"Return"_qs, u"-\n|"_qs);
    row("caret inside the marker splits plainly", u"-| a"_qs, u"Return"_qs, u"-\n| a"_qs);
    row("caret before the marker splits plainly", u"|- a"_qs, u"Return"_qs, u"\n|- a"_qs);
    row("caret in the indentation splits plainly", u"  |- a"_qs, u"Return"_qs, u"  \n|- a"_qs);

    // Return: numbered items.
    row("numbered item counts on, indentation kept", u"  9. nine|"_qs, u"Return"_qs,
        u"  9. nine\n  10. |"_qs);
    row("leading zeros carry no weight", u"007. x|"_qs, u"Return"_qs, u"007. x\n8. |"_qs);
    row("number, full stop and spaces ends the list", u"3.  |"_qs, u"Return"_qs, u"\n|"_qs);
    row("tab after the full stop, new marker has a space", u"3.\tx|"_qs, u"Return"_qs,
        u"3.\tx\n4. |"_qs);
    // Both the number and its successor must fit a signed 64-bit integer. 9223372036854775806
    // continues to the largest qint64, while that largest value and any longer number get a plain
    // line break.
    row("largest number that has a successor", u"9223372036854775806. x|"_qs, u"Return"_qs,
        u"9223372036854775806. x\n9223372036854775807. |"_qs);
    row("number without successor is ordinary", u"9223372036854775807. x|"_qs, u"Return"_qs,
        u"9223372036854775807. x\n|"_qs);
    row("overflowing number is ordinary", u"99999999999999999999. x|"_qs, u"Return"_qs,
        u"99999999999999999999. x\n|"_qs);
    // Only the digits 0-9 count, so a digit outside that range makes an ordinary line.
    row("digits other than 0-9 are ordinary", u"\u0663. x|"_qs, u"Return"_qs, u"\u0663. x\n|"_qs);
    row("caret inside a number splits plainly", u"1|2. x"_qs, u"Return"_qs, u"1\n|2. x"_qs);

    // Return: quotes and ordinary lines.
    row("quote continues", u"> q|"_qs, u"Return"_qs, u"> q\n> |"_qs);
    row("empty quote ends it", u"> |"_qs, u"Return"_qs, u"\n|"_qs);
    row("quote sign without space is ordinary", u">quote|"_qs, u"Return"_qs, u">quote\n|"_qs);
    row("indentation of an ordinary line is not carried", u"    text|"_qs, u"Return"_qs,
        u"    text\n|"_qs);
    // A no-break space before the marker is not treated as indentation, so the line is not a list
    // item.
    row("no-break space is not indentation", u"\u00a0- a|"_qs, u"Return"_qs, u"\u00a0- a\n|"_qs);
}

void TestEditingKeys::keys()
{
    QFETCH(QString, before);
    QFETCH(QString, key);
    QFETCH(QString, after);

    const CaretText::Marked marked = CaretText::parse(before);
    const std::optional<TextEditPlan> plan = planFor(key, marked);
    if (after == QLatin1String("default") || after == QLatin1String("nothing")) {
        // When a plan comes back unexpectedly, the failure message shows what it would have
        // produced, in caret notation. "default" and "nothing" are checked the same way, since
        // both mean no plan.
        QVERIFY2(!plan,
                 qPrintable(plan ? CaretText::mark(plan->appliedTo(marked.text), plan->selection)
                                 : QString()));
        return;
    }
    QVERIFY(plan);
    // None of these rules keeps the previous selection; each one sets its own plan->selection.
    QVERIFY(!plan->keepsSelection);
    QCOMPARE(CaretText::mark(plan->appliedTo(marked.text), plan->selection), after);
}

// Whole words typed key by key, as a writer types them ("\n" is Return):
// the rules together must leave exactly the characters typed.
void TestEditingKeys::typing_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("after");

    // Return on an item typed by hand continues the task.
    QTest::newRow("task item by hand, then Return")
        << u"|"_qs << u"- [ ] a\n"_qs << u"- [ ] a\n- [ ] |"_qs;
    // "[" pairs to "[|]", "x" lands inside, and "]" steps over the inserted bracket, so no extra
    // "]" is left.
    QTest::newRow("checked task by hand") << u"|"_qs << u"- [x] b"_qs << u"- [x] b|"_qs;
    // The apostrophe follows a letter, so it is typed alone and nothing closes it.
    QTest::newRow("apostrophe in a word") << u"|"_qs << u"don't"_qs << u"don't|"_qs;
    // The opening quote follows a space and pairs; the closing quote then steps over the inserted
    // partner.
    QTest::newRow("quoted phrase") << u"|"_qs << u"say \"hi\" now"_qs << u"say \"hi\" now|"_qs;
    QTest::newRow("nested calls") << u"|"_qs << u"f(g(x))"_qs << u"f(g(x))|"_qs;
    QTest::newRow("link by hand") << u"|"_qs << u"[a](b)"_qs << u"[a](b)|"_qs;
    QTest::newRow("inline code") << u"|"_qs << u"`x`"_qs << u"`x`|"_qs;
    QTest::newRow("braces") << u"|"_qs << u"{a}"_qs << u"{a}|"_qs;
    // A quote after a digit is typed alone, so an inch mark gets no partner.
    QTest::newRow("inches") << u"|"_qs << u"12\" wide"_qs << u"12\" wide|"_qs;
    // A pair left open is still closed for the writer.
    QTest::newRow("open bracket left open") << u"|"_qs << u"(a"_qs << u"(a|)"_qs;
}

void TestEditingKeys::typing()
{
    QFETCH(QString, before);
    QFETCH(QString, keys);
    QFETCH(QString, after);

    CaretText::Marked state = CaretText::parse(before);
    // Each character is one key press: "\n" goes to newline and any other character to typeText.
    for (const QChar key : keys) {
        std::optional<TextEditPlan> plan;
        if (key == QLatin1Char('\n'))
            plan = EditingKeys::newline(state.text, state.selection);
        else
            plan = EditingKeys::typeText(state.text, state.selection, QString(key));
        if (!plan) // Ordinary typing: the character replaces the selection.
            plan = TextEditPlan{state.selection, QString(key), {state.selection.start + 1, 0}};
        state.text = plan->appliedTo(state.text);
        state.selection = plan->selection;
    }
    QCOMPARE(CaretText::mark(state.text, state.selection), after);
}

QTEST_GUILESS_MAIN(TestEditingKeys)
#include "tst_editingkeys.moc"
