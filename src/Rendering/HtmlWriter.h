#pragma once

#include "Platform/MarkdownDocumentParse.h"

#include <string>
#include <string_view>
#include <vector>

struct cmark_node;
struct cmark_syntax_extension;

// Writes the HTML of a parse straight from cmark-gfm's nodes, as UTF-8:
// text runs merged and their bare addresses linked (with the address as
// written where smart punctuation changed it), heading identifiers from
// their plain text, nodes nested too deep reduced to their text, and no
// trace of a block directive but its body.
class HtmlWriter
{
public:
    // Appends the HTML of every part of the parse to `out`.
    static void write(const MarkdownDocumentParse &parse, std::string &out);

private:
    using Part = MarkdownDocumentParse::Part;

    HtmlWriter(const MarkdownDocumentParse &parse, std::string &out);

    void parts(const std::vector<Part> &parts);

    void flattenedText(cmark_node *node);

    void block(cmark_node *node, cmark_node *written, int depth);

    // The children of a container as blocks, each paired with its written
    // counterpart while the two trees keep in step.
    void blocks(cmark_node *parent, cmark_node *written, int depth);

    void listItems(cmark_node *list, cmark_node *written, int depth, bool unordered);

    void table(cmark_node *table, cmark_node *written, int depth);

    // The cells of a row, at `depth`.
    void cells(cmark_node *row, cmark_node *written, int depth, const char *open,
               const char *close);

    void inlines(cmark_node *parent, cmark_node *written, int depth);

    void textRun(std::string_view converted, std::string_view written);

    void inlineNode(cmark_node *node, cmark_node *written, int depth);

    const MarkdownDocumentParse &m_parse;
    std::string &m_out;
    cmark_syntax_extension *m_tasklist;
    bool m_insideLink = false;
    std::string m_run;
    std::string m_writtenRun;
};
