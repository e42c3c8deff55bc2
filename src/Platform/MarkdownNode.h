#pragma once

#include <QString>

#include <optional>
#include <vector>

// One node of a parsed Markdown document (see MarkdownDocument). Nodes are
// plain values: they hold their own text and children and refer to nothing
// outside themselves, so a tree can be kept, copied and read on any thread
// once it has been built.
//
// Every read is defined for every kind; a read that does not apply to a
// node's kind gives an empty or absent value.
class MarkdownNode
{
public:
    enum class Kind {
        Document,
        // blocks
        BlockQuote,
        CodeBlock,
        Heading,
        HTMLBlock,
        ListItem,
        OrderedList,
        UnorderedList,
        Paragraph,
        Table,
        TableHead,
        TableBody,
        TableRow,
        TableCell,
        ThematicBreak,
        BlockDirective,
        // inlines
        Emphasis,
        Strong,
        Strikethrough,
        Image,
        InlineCode,
        InlineHTML,
        LineBreak,
        SoftBreak,
        Link,
        Text,
        // anything the parser produces that none of the above names
        Other,
    };

    enum class Checkbox { Absent, Checked, Unchecked };

    MarkdownNode() = default;
    explicit MarkdownNode(Kind kind)
        : m_kind(kind)
    {
    }

    Kind kind() const { return m_kind; }

    // The child nodes in document order.
    const std::vector<MarkdownNode> &children() const { return m_children; }

    // The plain text of an inline container: text as written, a soft break
    // as one space, a line break as a line feed, inline code between two
    // backticks, inline HTML as it stands, strikethrough between two single
    // tildes, and the text of emphasis, strong text, links and images
    // without their markers.
    QString plainText() const;

    // Text: the text after smart punctuation. InlineCode: the code.
    QString string() const { return isOneOf(Kind::Text, Kind::InlineCode) ? m_text : QString(); }
    // Text: the same run as the user wrote it, before smart punctuation
    // turned quotes, dashes and dots into typographic characters; empty when
    // it equals string() or was not recorded.
    QString writtenString() const { return m_kind == Kind::Text ? m_extra : QString(); }

    // CodeBlock and InlineCode: the literal code (a code block's ends with a
    // line feed).
    QString code() const { return isOneOf(Kind::CodeBlock, Kind::InlineCode) ? m_text : QString(); }
    // CodeBlock: the info string of a fenced block; absent when empty.
    std::optional<QString> language() const;

    // Heading: 1 to 6.
    int level() const { return m_kind == Kind::Heading ? m_number : 0; }
    // OrderedList: the number of its first item.
    unsigned startIndex() const;
    // ListItem: the task-list box.
    Checkbox checkbox() const { return m_checkbox; }

    // HTMLBlock and InlineHTML: the raw HTML.
    QString rawHTML() const
    {
        return isOneOf(Kind::HTMLBlock, Kind::InlineHTML) ? m_text : QString();
    }
    // Image: the source; Link: the destination. Absent when empty.
    std::optional<QString> source() const;
    std::optional<QString> destination() const { return source(); }

    // BlockDirective: the name after the at sign, and the text between the
    // parentheses (absent without parentheses).
    QString name() const { return m_kind == Kind::BlockDirective ? m_text : QString(); }
    std::optional<QString> arguments() const;

    // OrderedList and UnorderedList: the ListItem children.
    std::vector<const MarkdownNode *> listItems() const { return childrenOfKind(Kind::ListItem); }
    // Table: its head and body (never null for a table, null otherwise).
    const MarkdownNode *head() const { return firstChildOfKind(Kind::TableHead); }
    const MarkdownNode *body() const { return firstChildOfKind(Kind::TableBody); }
    // TableBody: the TableRow children.
    std::vector<const MarkdownNode *> rows() const { return childrenOfKind(Kind::TableRow); }
    // TableHead and TableRow: the TableCell children.
    std::vector<const MarkdownNode *> cells() const { return childrenOfKind(Kind::TableCell); }

private:
    friend class MarkdownTreeBuilder;

    bool isOneOf(Kind a, Kind b) const { return m_kind == a || m_kind == b; }
    std::vector<const MarkdownNode *> childrenOfKind(Kind kind) const;
    const MarkdownNode *firstChildOfKind(Kind kind) const;
    void appendPlainText(QString &out) const;

    Kind m_kind = Kind::Other;
    Checkbox m_checkbox = Checkbox::Absent;
    bool m_hasExtra = false; // directive arguments present
    int m_number = 0; // heading level, list start
    QString m_text; // literal, code, raw HTML, URL, directive name
    QString m_extra; // fence info, written text, directive arguments
    std::vector<MarkdownNode> m_children;
};
