#pragma once

// One formatting command of the editor: a heading carries its level (1 to
// 6), every other kind carries nothing.
struct FormattingAction
{
    enum class Kind {
        heading,
        bold,
        italic,
        strikethrough,
        inlineCode,
        codeBlock,
        link,
        image,
        taskList,
        bulletList,
        numberedList,
        blockquote,
        horizontalRule,
        table,
    };

    Kind kind = Kind::bold;
    int level = 1;

    static FormattingAction heading(int level) { return {Kind::heading, level}; }
    static FormattingAction of(Kind kind) { return {kind, 1}; }

    friend bool operator==(const FormattingAction &a, const FormattingAction &b)
    {
        return a.kind == b.kind && (a.kind != Kind::heading || a.level == b.level);
    }
};

// The samples the formatting commands insert.
namespace FormattingSamples {

// Three backquotes, "code", three backquotes, on three lines.
inline const char *const codeBlock = "```\ncode\n```";

// A three-column table of a header row, a separator and two rows, without a
// line break after the last row.
inline const char *const table = "| Column 1 | Column 2 | Column 3 |\n"
                                 "|----------|----------|----------|\n"
                                 "| Cell 1   | Cell 2   | Cell 3   |\n"
                                 "| Cell 4   | Cell 5   | Cell 6   |";

} // namespace FormattingSamples
