#pragma once

#include "Platform/MarkdownDocumentParse.h"
#include "Platform/MarkdownParse/DirectiveLine.h"
#include "Platform/MarkdownParse/SourceLines.h"

#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

// Reads the text into a MarkdownDocumentParse, as that class describes: a
// friend that fills it. One reader reads one text.
class MarkdownDocumentReader
{
public:
    explicit MarkdownDocumentReader(MarkdownDocumentParse &out);

    void read(MarkdownParseOptions options);

private:
    using Tree = std::unique_ptr<cmark_node, MarkdownDocumentParse::TreeDeleter>;
    using Part = MarkdownDocumentParse::Part;
    using Line = SourceLines::Line;
    using LineRole = DirectiveLine::Role;

    // A top-level block of the document, with the line (from 0) it starts on.
    struct Block
    {
        size_t line = 0;
        cmark_node *node = nullptr;
    };

    // A piece of a paragraph after a directive line, to be read as a
    // paragraph of its own: bytes [begin, end) of the text, for the block
    // m_blocks[block].
    struct Piece
    {
        size_t block = 0;
        qsizetype begin = 0;
        qsizetype end = 0;
        size_t lineCount = 0;
    };

    static Part blockRun(cmark_node *first, cmark_node *end);
    Tree parse(qsizetype begin, qsizetype end, bool smart) const;
    // Reads a text as WideTableRows describes, then as QuoteRunGuard does.
    static Tree parseText(std::string_view text, bool smart);
    static Tree parseAsWritten(std::string_view text, bool smart);
    void keepWithWrittenBlocks(Tree tree, qsizetype begin, qsizetype end);

    // Directive lines and the roles of the lines.
    bool findDirectiveLines();
    bool classifyLines(cmark_node *root);
    bool skipSeparatedParagraphs(cmark_node *root) const;
    bool readDirectives(Tree &whole, const std::vector<LineRole> &rolesBeforeInlines);

    // The parts, cut from the whole parse where it reads the same.
    bool cutFromWhole(Tree &whole);
    bool readParagraphPieces();
    static cmark_node *singleParagraph(cmark_node *root, int first, size_t lineCount);
    void cutParts();

    // The parts, each run between directives parsed on its own.
    void parseParts();

    template <typename AppendMarkdown>
    void buildParts(size_t first, size_t last, std::vector<Part> &into,
                    const AppendMarkdown &appendMarkdown);
    Part directivePart(const DirectiveLine &role) const;

    MarkdownDocumentParse &m_out;
    std::string_view m_text;
    std::vector<Line> m_lines;
    std::vector<LineRole> m_roles;
    // The lines that read as directive lines, by index.
    std::unordered_map<size_t, DirectiveLine> m_directiveLines;
    std::vector<Block> m_blocks;
    std::vector<Piece> m_pieces;
};
