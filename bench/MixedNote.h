#pragma once

#include <QString>

// A note as users write them, for benchmarks: sections with headings, prose
// with emphasis, links and Polish letters, task and nested lists, a table,
// a fenced code block, a quotation with an image and a rule, repeated until
// the note holds at least targetBytes of UTF-8.
inline QString mixedNote(qsizetype targetBytes)
{
    QString note;
    int section = 0;
    while (note.toUtf8().size() < targetBytes) {
        ++section;
        const QString n = QString::number(section);
        note += "# Section " + n + ": Zażółć gęślą jaźń\n\n";
        note += "Long prose with *emphasis*, **strong text**, ~~struck~~ words and `inline code`. "
                "The quick brown fox jumps over the lazy dog; \"quoted\" words -- and dashes... "
                "See https://example.com/docs/page-" +
            n +
            "?q=1&x=2 for details, or "
            "[the guide](https://example.org/guide#part-" +
            n +
            "). Gęś, żółw i jaźń 😀.\n"
            "A second line of the same paragraph continues the thought without a break, "
            "mentions (https://en.example.org/wiki/Item_(thing)) and ends here.\n\n";
        note += "## Tasks " + n +
            "\n\n- [x] done item\n- [ ] open item with **bold**\n"
            "- plain item\n  - nested item\n  - another nested\n\n";
        note += "1. first\n2. second with [link](page.html)\n3. third\n\n";
        note += "| Name | Value | Note |\n|:-----|------:|------|\n";
        for (int row = 0; row < 4; ++row)
            note += "| row " + QString::number(row) + " | " + QString::number(row * section) +
                " | *cell* text |\n";
        note += "\n```cpp\nint main() {\n    return " + n + " < 2 && true;\n}\n```\n\n";
        note += "> A quotation with an ![image](pics/a.png?w=1&h=2) inside.\n\n---\n\n";
    }
    return note;
}
