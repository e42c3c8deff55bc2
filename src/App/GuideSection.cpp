/*
 * Describes each Markdown guide topic from one static table indexed by the enum value, so the
 * enum's order and the table's rows must match one to one. Titles are chosen through AppLanguage
 * between a Polish and an English column, while raw values and icons do not depend on the
 * language. markdown() builds each sample from string literals joined with line feeds; the tables
 * and combined samples fill in shortcut text from MenuShortcuts at each call, and the images
 * sample embeds two addresses that sampleImages pairs with bundled pictures.
 */
#include "App/GuideSection.h"

#include "State/MenuShortcuts.h"
#include "Base/AppLanguage.h"

namespace {

// One row per topic; each field points at a string literal with static lifetime.
struct SectionInfo
{
    // Must equal the enum case name, because fromRawValue looks sections up by this text.
    const char *rawValue;
    // Stored as UTF-8 and read with fromUtf8; rawValue and icon are read as Latin-1, so those two
    // columns must stay ASCII.
    const char *polishTitle;
    const char *englishTitle;
    const char *icon;
};

// Indexed directly by GuideSection::Case, row 0 being headings and row 11 combined; a case added
// to the enum needs a row here at the same position.
const SectionInfo kSections[] = {
    {"headings", "Nagłówki", "Headings", "textformat.size"},
    {"emphasis", "Wyróżnienia", "Emphasis", "bold.italic.underline"},
    {"lists", "Listy", "Lists", "list.bullet"},
    {"taskLists", "Listy zadań", "Task Lists", "checklist"},
    {"links", "Linki", "Links", "link"},
    {"images", "Obrazy", "Images", "photo"},
    {"codeInline", "Kod w linii", "Inline Code", "chevron.left.forwardslash.chevron.right"},
    {"codeBlocks", "Bloki kodu", "Code Blocks", "doc.text"},
    {"blockquotes", "Cytaty", "Blockquotes", "text.quote"},
    {"tables", "Tabele", "Tables", "tablecells"},
    {"horizontalRules", "Linie poziome", "Horizontal Rules", "minus"},
    {"combined", "Pełny przykład", "Full Example", "doc.richtext"},
};

// The images sample links to a public placeholder-image host, as a user
// would write it; the rendered guide shows bundled pictures in their place.
const char *const kSunsetAddress = "https://via.placeholder.com/400x200";
// Both addresses appear verbatim in the images sample and as keys in sampleImages, and sharing
// these constants keeps the two in step.
const char *const kIconAddress = "https://via.placeholder.com/100x100";

// The argument must be a menu item name MenuShortcuts knows; the result is that item's key as this
// system displays it.
QString keyText(const char *menuItem)
{
    return MenuShortcuts::displayText(QLatin1String(menuItem));
}

// Lines get a single line feed between them and none after the last; an empty entry makes a blank
// line, so {"a", "", "b"} gives "a\n\nb".
QString joined(std::initializer_list<const char *> lines)
{
    QStringList list;
    for (const char *line : lines)
        list.append(QString::fromUtf8(line));
    return list.join(QLatin1Char('\n'));
}

} // namespace

QList<GuideSection> GuideSection::allCases()
{
    QList<GuideSection> cases;
    // Relies on headings being the first enumerator and combined the last, giving all twelve
    // sections in declaration order.
    for (int i = headings; i <= combined; ++i)
        cases.append(GuideSection(Case(i)));
    return cases;
}

std::optional<GuideSection> GuideSection::fromRawValue(const QString &rawValue)
{
    // Linear search over the twelve sections; the comparison is case-sensitive, so "Headings"
    // finds nothing.
    for (const GuideSection section : allCases()) {
        if (section.rawValue() == rawValue)
            return section;
    }
    return std::nullopt;
}

QString GuideSection::rawValue() const
{
    // m_case indexes kSections directly, so it must hold one of the enum's cases.
    return QString::fromLatin1(kSections[m_case].rawValue);
}

QString GuideSection::title() const
{
    // The Polish title is passed first and the English one second; AppLanguage::pick returns the
    // one for the current interface language.
    return AppLanguage::pick(QString::fromUtf8(kSections[m_case].polishTitle),
                             QString::fromUtf8(kSections[m_case].englishTitle));
}

QString GuideSection::icon() const
{
    return QString::fromLatin1(kSections[m_case].icon);
}

QList<GuideSection::SampleImage> GuideSection::sampleImages()
{
    // Each address equals the one written into the images sample, so a renderer can swap it for
    // the resource picture.
    return {
        {QString::fromLatin1(kSunsetAddress), QStringLiteral(":/guide/sunset.png")},
        {QString::fromLatin1(kIconAddress), QStringLiteral(":/guide/small-icon.png")},
    };
}

QString GuideSection::markdown() const
{
    // Every enum case returns from inside this switch.
    switch (m_case) {
    case headings:
        // All six heading levels, one per line.
        return joined({"# Heading 1", "## Heading 2", "### Heading 3", "#### Heading 4",
                       "##### Heading 5", "###### Heading 6"});
    case emphasis:
        // The empty entries put a blank line between the sentences, making each its own paragraph.
        return joined({"**Bold text** is wrapped in double asterisks.", "",
                       "*Italic text* is wrapped in single asterisks.", "",
                       "***Bold and italic*** uses triple asterisks.", "",
                       "~~Strikethrough~~ uses double tildes.", "",
                       "You can combine **bold with *italic* inside**."});
    case lists:
        // Nested items are indented two spaces under bullets and three under numbers, the width of
        // "1. ".
        return joined({"Unordered list:", "", "- First item", "- Second item", "  - Nested item",
                       "  - Another nested", "- Third item", "", "Ordered list:", "",
                       "1. First step", "2. Second step", "   1. Sub-step A", "   2. Sub-step B",
                       "3. Third step"});
    case taskLists:
        // Checked and unchecked boxes appear at both nesting levels.
        return joined({"- [x] Completed task", "- [x] Another done item", "- [ ] Pending task",
                       "- [ ] Future task", "  - [x] Nested completed", "  - [ ] Nested pending"});
    case links:
        // The reference definition comes last, after the link that uses it.
        return joined({"[Simple link](https://example.com)", "",
                       "[Link with title](https://example.com \"Example Site\")", "",
                       "Autolinked URL: https://example.com", "", "[Reference-style link][ref]", "",
                       "[ref]: https://example.com \"Reference\""});
    case images:
        // The joined part ends with a line feed from its final empty entry, so the appended "\n"
        // leaves exactly one blank line before the first image.
        return joined({"Images use similar syntax to links with a `!` prefix:", "",
                       "`![Alt text](url)`", "",
                       "Since this is a guide preview, here is the syntax:", ""}) +
            QStringLiteral("\n![Sunset](%1)\n\n![Small icon](%2)")
                .arg(QLatin1String(kSunsetAddress), QLatin1String(kIconAddress));
    case codeInline:
        // The last sample shows double backticks enclosing a literal backtick.
        return joined(
            {"Use backticks for `inline code`.", "",
             "You can highlight `variables`, `functions()`, or `file.txt` names.", "",
             "To include a backtick inside code, use double backticks: ``code with ` backtick``."});
    case codeBlocks:
        // Three fences carry a language label and the last one is bare; each block is closed by
        // its own ``` line.
        return joined({"Fenced code block with language:",
                       "",
                       "```rust",
                       "struct Note {",
                       "    id: u64,",
                       "    title: String,",
                       "    content: String,",
                       "}",
                       "",
                       "impl Note {",
                       "    fn word_count(&self) -> usize {",
                       "        self.content.split(' ').count()",
                       "    }",
                       "}",
                       "```",
                       "",
                       "```python",
                       "def fibonacci(n):",
                       "    if n <= 1:",
                       "        return n",
                       "    return fibonacci(n-1) + fibonacci(n-2)",
                       "```",
                       "",
                       "```javascript",
                       "const greeting = (name) => {",
                       "    return `Hello, ${name}!`;",
                       "};",
                       "```",
                       "",
                       "Plain code block (no language):",
                       "",
                       "```",
                       "No syntax highlighting here.",
                       "Just plain monospaced text.",
                       "```"});
    case blockquotes:
        // The lone ">" keeps the quote unbroken across the blank line before its list; the last
        // lines nest up to three levels.
        return joined({"> This is a simple blockquote.", "", "> Blockquotes can span",
                       "> multiple lines.", "", "> **Nested formatting** works inside blockquotes.",
                       ">", "> - Even lists", "> - Work here", "", "> First level",
                       "> > Nested blockquote", "> > > Third level"});
    // %1 to %6 are filled, in order, by the six keyText results, each placeholder occurring once.
    case tables:
        // The keys are the ones the menus bind, written as this system writes them.
        return joined({"| Feature | Shortcut | Description |",
                       "|---------|----------|-------------|", "| Bold | %1 | **Bold text** |",
                       "| Italic | %2 | *Italic text* |", "| Link | %3 | Insert link |",
                       "| Code | %4 | Code block |", "| Heading 1 | %5 | Top heading |",
                       "| Heading 2 | %6 | Sub heading |"})
            .arg(keyText("formatBold"), keyText("formatItalic"), keyText("formatLink"),
                 keyText("formatCodeBlock"), keyText("heading1"), keyText("heading2"));
    case horizontalRules:
        // All three spellings of a rule are shown, each between blank lines.
        return joined({"Three or more dashes create a horizontal rule:", "", "---", "",
                       "Three or more asterisks also work:", "", "***", "",
                       "And three or more underscores:", "", "___", "",
                       "Use them to separate sections of your document."});
    case combined:
        // The single %1 receives the new-note shortcut; the text contains no other percent sign.
        return joined({"# Project Notes",
                       "",
                       "A quick overview of the **Markdown syntax** you can use in *qel Folian*.",
                       "",
                       "## Features",
                       "",
                       "- Live preview with **split view**",
                       "- Multiple export formats",
                       "- Beautiful themes",
                       "",
                       "## Getting Started",
                       "",
                       "1. Create a new note with `%1`",
                       "2. Write in Markdown",
                       "3. See the preview instantly",
                       "",
                       "### Task List",
                       "",
                       "- [x] Install qel Folian",
                       "- [x] Create first note",
                       "- [ ] Explore all themes",
                       "- [ ] Try export to PDF",
                       "",
                       "## Code Example",
                       "",
                       "```rust",
                       "let note = Note::new(\"Hello\");",
                       "println!(\"{}\", note.title);",
                       "```",
                       "",
                       "## Quote",
                       "",
                       "> The palest ink is better than the best memory.",
                       "> *Chinese proverb*",
                       "",
                       "---",
                       "",
                       "| Format | Syntax |",
                       "|--------|--------|",
                       "| Bold | `**text**` |",
                       "| Italic | `*text*` |",
                       "| Code | `` `code` `` |",
                       "",
                       "Learn more at [https://example.com](https://example.com)."})
            .arg(keyText("newNote"));
    }
    // Reached only when m_case holds a value outside the enum, giving an empty string.
    return {};
}
