#include "Platform/MarkdownParse/MarkdownDocumentReader.h"

#include "Platform/MarkdownParse/BlockLines.h"
#include "Platform/MarkdownParse/CmarkParsers.h"
#include "Platform/MarkdownParse/QuoteRunGuard.h"
#include "Platform/MarkdownParse/SmartPunctuation.h"
#include "Platform/MarkdownParse/WideTableRows.h"

#include <cmark-gfm.h>
#include <cmark-gfm/node.h>
#include <cmark-gfm/parser.h>

#include <algorithm>
#include <string>

MarkdownDocumentReader::MarkdownDocumentReader(MarkdownDocumentParse &out)
    : m_out(out)
    , m_text(out.m_utf8.constData(), size_t(out.m_utf8.size()))
{
}

void MarkdownDocumentReader::read(MarkdownParseOptions options)
{
    cmark_parser *parser = CmarkParsers::reused(true);
    const WideTableRows::Cut cut = WideTableRows::cut(m_text);
    const std::string_view fed = cut.lines.empty() ? m_text : std::string_view(cut.text);
    cmark_parser_feed(parser, fed.data(), fed.size());
    bool kept = true;
    if (!cut.lines.empty())
        kept = WideTableRows::widen(parser, m_text, cut).kept;
    // Without any at sign there is no directive to look for.
    const bool directives = options == MarkdownParseOptions::BlockDirectives &&
        m_text.find('@') != std::string_view::npos && findDirectiveLines();
    // The paragraphs that directive lines split are read again in pieces
    // later: the whole parse need not read their inline content. Which
    // they are is known before the inline content is read, from the
    // blocks already closed; readDirectives checks it against the
    // finished parse.
    std::vector<LineRole> rolesBeforeInlines;
    if (kept && directives && !BlockLines::hasOpenCode(parser->root) &&
        classifyLines(parser->root) && skipSeparatedParagraphs(parser->root))
        rolesBeforeInlines = m_roles;
    Tree whole(QuoteRunGuard::finish(parser, fed));
    if (!kept)
        whole = parseText(m_text, true);
    if (directives && readDirectives(whole, rolesBeforeInlines))
        return;
    if (whole->first_child)
        m_out.m_parts.push_back(blockRun(whole->first_child, nullptr));
    keepWithWrittenBlocks(std::move(whole), 0, qsizetype(m_text.size()));
}

MarkdownDocumentParse::Part MarkdownDocumentReader::blockRun(cmark_node *first, cmark_node *end)
{
    Part part;
    part.first = first;
    part.end = end;
    return part;
}

MarkdownDocumentReader::Tree MarkdownDocumentReader::parse(qsizetype begin, qsizetype end,
                                                           bool smart) const
{
    return parseText(m_text.substr(size_t(begin), size_t(end - begin)), smart);
}

MarkdownDocumentReader::Tree MarkdownDocumentReader::parseText(std::string_view text, bool smart)
{
    WideTableRows::Cut cut = WideTableRows::cut(text);
    if (cut.lines.empty())
        return parseAsWritten(text, smart);
    // Each round cuts again only the lines read as rows of tables the tree
    // held whole, and reads as text the tables that are none or too wide
    // to keep; a few rounds settle any text.
    std::string written;
    for (int round = 0; round < 4; ++round) {
        cmark_parser *parser = CmarkParsers::reused(smart);
        cmark_parser_feed(parser, cut.text.data(), cut.text.size());
        const WideTableRows::Reading reading = WideTableRows::widen(parser, text, cut);
        Tree tree(smart ? QuoteRunGuard::finish(parser, cut.text) : cmark_parser_finish(parser));
        if (reading.kept)
            return tree;
        if (!reading.notTables.empty() || !reading.tooWide.empty()) {
            written = WideTableRows::asText(text, reading.notTables, reading.tooWide);
            text = written;
        }
        cut = WideTableRows::cut(text, &reading.rows);
        if (cut.lines.empty())
            break;
    }
    return parseAsWritten(text, smart);
}

MarkdownDocumentReader::Tree MarkdownDocumentReader::parseAsWritten(std::string_view text,
                                                                    bool smart)
{
    cmark_parser *parser = CmarkParsers::reused(smart);
    cmark_parser_feed(parser, text.data(), text.size());
    return Tree(smart ? QuoteRunGuard::finish(parser, text) : cmark_parser_finish(parser));
}

// Keeps a tree parsed from the text starting at byte `begin`, and reads
// without smart punctuation the top-level blocks of it whose web address
// smart punctuation touches.
void MarkdownDocumentReader::keepWithWrittenBlocks(Tree tree, qsizetype begin, qsizetype end)
{
    cmark_node *root = tree.get();
    m_out.m_trees.push_back(std::move(tree));
    const std::string_view text = m_text.substr(size_t(begin), size_t(end - begin));
    if (!SmartPunctuation::touchesAddress(text))
        return;
    // A link reference defined anywhere may serve a block, and blocks
    // whose lines cannot be trusted cannot be read alone: then the whole
    // text is read again.
    const std::vector<Line> lines = SourceLines::split(text);
    if (text.find("]:") != std::string_view::npos ||
        !BlockLines::topLevelInOrder(root, lines.size())) {
        Tree written = parse(begin, end, false);
        cmark_node *counterpart = written->first_child;
        for (cmark_node *block = root->first_child; block && counterpart;
             block = block->next, counterpart = counterpart->next) {
            if (counterpart->type != block->type)
                break;
            m_out.m_written[block] = counterpart;
        }
        m_out.m_trees.push_back(std::move(written));
        return;
    }
    for (cmark_node *block = root->first_child; block; block = block->next) {
        const int first = std::max(block->start_line, 1);
        const int last = std::min(block->end_line, int(lines.size()));
        if (first > last)
            continue;
        const qsizetype blockBegin = begin + lines[size_t(first - 1)].begin;
        const qsizetype blockEnd = begin + lines[size_t(last - 1)].next;
        if (!SmartPunctuation::touchesAddress(
                m_text.substr(size_t(blockBegin), size_t(blockEnd - blockBegin))))
            continue;
        Tree written = parse(blockBegin, blockEnd, false);
        if (written->first_child && written->first_child->type == block->type)
            m_out.m_written[block] = written->first_child;
        m_out.m_trees.push_back(std::move(written));
    }
}

// Splits the text into lines and reads those that are written as directive
// lines; false when there is none.
bool MarkdownDocumentReader::findDirectiveLines()
{
    m_lines = SourceLines::split(m_text);
    for (size_t index = 0; index < m_lines.size(); ++index) {
        const Line &line = m_lines[index];
        if (line.begin < line.end && m_text[size_t(line.begin)] == '@') {
            const QString content =
                QString::fromUtf8(m_text.data() + line.begin, line.end - line.begin);
            DirectiveLine read;
            if (DirectiveLine::read(content, read))
                m_directiveLines.emplace(index, std::move(read));
        }
    }
    return !m_directiveLines.empty();
}

// Gives each line its role by the blocks of the whole text; false when no
// directive survives.
bool MarkdownDocumentReader::classifyLines(cmark_node *root)
{
    // No directive is recognised, and no body closed, on a line that the
    // whole text without directives reads as code.
    const std::vector<bool> inCode = BlockLines::code(root, m_lines.size());
    m_roles.assign(m_lines.size(), LineRole::Text);
    for (auto &[index, read] : m_directiveLines)
        read.closer = -1;
    std::vector<size_t> openers;
    bool survived = false;
    for (size_t index = 0; index < m_lines.size(); ++index) {
        const Line &line = m_lines[index];
        if (inCode[index])
            continue;
        if (line.begin < line.end && m_text[size_t(line.begin)] == '@') {
            const auto read = m_directiveLines.find(index);
            if (read == m_directiveLines.end())
                continue;
            // Bodies nested too deep stay text, as deep Markdown keeps only
            // its text.
            const LineRole role = read->second.role;
            if (role == LineRole::Opener &&
                openers.size() >= size_t(MarkdownDocumentParse::maxDepth))
                continue;
            m_roles[index] = role;
            if (role == LineRole::Opener)
                openers.push_back(index);
            else
                survived = true;
            continue;
        }
        if (!openers.empty() &&
            DirectiveLine::isClosing(
                m_text.substr(size_t(line.begin), size_t(line.end - line.begin)))) {
            m_roles[index] = LineRole::Closer;
            m_directiveLines[openers.back()].closer = static_cast<qsizetype>(index);
            openers.pop_back();
            survived = true;
        }
    }
    // An opener that never closed is ordinary text.
    for (size_t opener : openers)
        m_roles[opener] = LineRole::Text;
    return survived;
}

// Empties, before their inline content is read, the closed top-level
// paragraphs that hold a directive or closing line: cutFromWhole reads
// their lines again in pieces and never uses what they hold. True when one
// was emptied.
bool MarkdownDocumentReader::skipSeparatedParagraphs(cmark_node *root) const
{
    bool emptied = false;
    for (cmark_node *block = root->first_child; block; block = block->next) {
        if (block->type != CMARK_NODE_PARAGRAPH || (block->flags & CMARK_NODE__OPEN) ||
            block->start_line < 1 || block->end_line < block->start_line ||
            size_t(block->end_line) > m_lines.size())
            continue;
        for (int line = block->start_line; line <= block->end_line; ++line) {
            if (m_roles[size_t(line - 1)] != LineRole::Text) {
                cmark_strbuf_truncate(&block->content, 0);
                emptied = true;
                break;
            }
        }
    }
    return emptied;
}

// Classifies the lines by the finished parse; false when no directive
// survives, so the whole parse stands as it is. When paragraphs were emptied
// before the inline content was read and the finished parse tells the lines
// otherwise, the whole text is read again in full.
bool MarkdownDocumentReader::readDirectives(Tree &whole,
                                            const std::vector<LineRole> &rolesBeforeInlines)
{
    const bool survived = classifyLines(whole.get());
    if (!rolesBeforeInlines.empty() && m_roles != rolesBeforeInlines) {
        whole = parse(0, qsizetype(m_text.size()), true);
        if (!classifyLines(whole.get()))
            return false;
    } else if (!survived) {
        return false;
    }

    if (!cutFromWhole(whole)) {
        // What was read again while trying goes with the whole parse.
        m_out.m_trees.clear();
        m_out.m_written.clear();
        m_blocks.clear();
        m_pieces.clear();
        whole.reset();
        parseParts();
    }
    return true;
}

// Lists the document's top-level blocks from the whole parse, in order,
// without the directive and closing lines; false when that cannot give what
// parsing the Markdown between directives apart would.
//
// Blocks before a directive line read the same alone: the block structure of
// a line depends only on the lines before it. A directive line that stands
// as a paragraph of its own ends nothing and starts nothing. One that a
// top-level block took in splits that block: its lines before the first
// directive line are read again alone. In a paragraph, so is each piece after
// a directive line, which must come out as a single paragraph, as it was in
// the whole parse (a piece that starts a code block or a list when read
// alone, say, could change everything after it). A list or quotation that
// took directive lines in lazily may hold nothing else after the first of
// them. Otherwise, and when a link reference definition could serve a block
// across a directive, the cut is left to parseParts.
bool MarkdownDocumentReader::cutFromWhole(Tree &whole)
{
    if (m_text.find("]:") != std::string_view::npos ||
        !BlockLines::topLevelInOrder(whole.get(), m_lines.size()))
        return false;
    auto isSeparator = [&](size_t line) { return m_roles[line] != LineRole::Text; };
    for (cmark_node *block = whole->first_child; block; block = block->next) {
        const size_t first = size_t(std::max(block->start_line, 1) - 1);
        const size_t last = std::min(size_t(std::max(block->end_line, 1)), m_lines.size());
        bool holdsSeparator = false;
        for (size_t line = first; line < last && !holdsSeparator; ++line)
            holdsSeparator = isSeparator(line);
        if (!holdsSeparator) {
            m_blocks.push_back({first, block});
            continue;
        }
        size_t piece = first;
        for (size_t line = first; line <= last; ++line) {
            if (line < last && !isSeparator(line))
                continue;
            const qsizetype begin = piece < line ? m_lines[piece].begin : 0;
            const qsizetype end = piece < line ? m_lines[line - 1].next : 0;
            const std::string_view text = m_text.substr(size_t(begin), size_t(end - begin));
            // Blank lines (such as the one a list ends with) make nothing.
            if (piece < line && !SourceLines::isBlank(text)) {
                if (piece == first) {
                    // What comes before the first directive line reads the
                    // same alone, whatever blocks it makes.
                    Tree tree = parse(begin, end, true);
                    cmark_node *root = tree.get();
                    if (!BlockLines::topLevelInOrder(root, line - piece))
                        return false;
                    for (cmark_node *child = root->first_child; child; child = child->next)
                        m_blocks.push_back({piece + size_t(child->start_line) - 1, child});
                    keepWithWrittenBlocks(std::move(tree), begin, end);
                } else {
                    // After a line a list or quotation took in lazily, the
                    // lines it took next read otherwise alone.
                    if (block->type != CMARK_NODE_PARAGRAPH)
                        return false;
                    const size_t lineCount = line - piece;
                    if (SmartPunctuation::touchesAddress(text)) {
                        // Read alone, with its address as written.
                        Tree tree = parse(begin, end, true);
                        cmark_node *paragraph = singleParagraph(tree.get(), 1, lineCount);
                        if (!paragraph)
                            return false;
                        m_blocks.push_back({piece, paragraph});
                        keepWithWrittenBlocks(std::move(tree), begin, end);
                    } else {
                        m_pieces.push_back({m_blocks.size(), begin, end, lineCount});
                        m_blocks.push_back({piece, nullptr});
                    }
                }
            }
            piece = line + 1;
        }
    }
    if (!readParagraphPieces())
        return false;
    cutParts();
    keepWithWrittenBlocks(std::move(whole), 0, qsizetype(m_text.size()));
    return true;
}

// The only block of a tree when it is a paragraph on lines [first, first
// + lineCount) of the text parsed (counted from 1); null otherwise.
cmark_node *MarkdownDocumentReader::singleParagraph(cmark_node *root, int first, size_t lineCount)
{
    cmark_node *paragraph = root->first_child;
    if (!paragraph || paragraph->next || paragraph->type != CMARK_NODE_PARAGRAPH ||
        paragraph->start_line != first ||
        size_t(paragraph->end_line) != size_t(first) + lineCount - 1)
        return nullptr;
    return paragraph;
}

// Reads the paragraph pieces cutFromWhole set aside, all in one parse: a
// blank line between each and the next, so that each starts where a text
// alone would start, with no block open. A piece that comes out as one paragraph on its
// own lines there reads the same alone (no link reference definition can
// reach it). Where one does not, each is read alone; false when one of them
// is not a single paragraph then either.
bool MarkdownDocumentReader::readParagraphPieces()
{
    if (m_pieces.empty())
        return true;
    std::string joined;
    std::vector<int> firstLines;
    firstLines.reserve(m_pieces.size());
    int line = 1;
    for (const Piece &piece : m_pieces) {
        if (!joined.empty()) {
            if (joined.back() != '\n')
                joined += '\n';
            joined += '\n';
        }
        firstLines.push_back(line);
        joined.append(m_text.data() + piece.begin, size_t(piece.end - piece.begin));
        line += int(piece.lineCount) + 1;
    }
    Tree tree = parseText(joined, true);
    cmark_node *paragraph = tree->first_child;
    bool inStep = true;
    for (size_t index = 0; index < m_pieces.size() && inStep; ++index) {
        inStep = paragraph && paragraph->type == CMARK_NODE_PARAGRAPH &&
            paragraph->start_line == firstLines[index] &&
            size_t(paragraph->end_line) ==
                size_t(firstLines[index]) + m_pieces[index].lineCount - 1;
        if (inStep)
            paragraph = paragraph->next;
    }
    if (inStep && !paragraph) {
        paragraph = tree->first_child;
        for (const Piece &piece : m_pieces) {
            m_blocks[piece.block].node = paragraph;
            paragraph = paragraph->next;
        }
        m_out.m_trees.push_back(std::move(tree));
        return true;
    }
    for (const Piece &piece : m_pieces) {
        Tree alone = parse(piece.begin, piece.end, true);
        cmark_node *single = singleParagraph(alone.get(), 1, piece.lineCount);
        if (!single)
            return false;
        m_blocks[piece.block].node = single;
        m_out.m_trees.push_back(std::move(alone));
    }
    return true;
}

MarkdownDocumentParse::Part MarkdownDocumentReader::directivePart(const DirectiveLine &role) const
{
    Part directive;
    directive.isDirective = true;
    directive.name = role.name;
    directive.arguments = role.arguments;
    directive.hasArguments = role.hasArguments;
    return directive;
}

// Gives lines [first, last) their parts: directives, with the parts of their
// bodies, and between them what appendMarkdown(from, to, into) appends for
// the Markdown of lines [from, to).
template <typename AppendMarkdown>
void MarkdownDocumentReader::buildParts(size_t first, size_t last, std::vector<Part> &into,
                                        const AppendMarkdown &appendMarkdown)
{
    size_t segment = first;
    size_t index = first;
    while (index < last) {
        const LineRole role = m_roles[index];
        if (role != LineRole::Bare && role != LineRole::Opener) {
            ++index;
            continue;
        }
        appendMarkdown(segment, index, into);
        const DirectiveLine &read = m_directiveLines.at(index);
        Part directive = directivePart(read);
        if (role == LineRole::Opener) {
            const size_t closer = size_t(read.closer);
            buildParts(index + 1, closer, directive.children, appendMarkdown);
            index = closer + 1;
        } else {
            ++index;
        }
        into.push_back(std::move(directive));
        segment = index;
    }
    appendMarkdown(segment, last, into);
}

// The parts from the blocks listed by cutFromWhole.
void MarkdownDocumentReader::cutParts()
{
    size_t cursor = 0; // the first block not yet given to a part
    buildParts(0, m_lines.size(), m_out.m_parts, [&](size_t, size_t to, std::vector<Part> &into) {
        while (cursor < m_blocks.size() && m_blocks[cursor].line < to) {
            cmark_node *node = m_blocks[cursor].node;
            // Siblings in one tree make one run.
            if (!into.empty() && !into.back().isDirective && into.back().end == node)
                into.back().end = node->next;
            else
                into.push_back(blockRun(node, node->next));
            ++cursor;
        }
    });
}

// The parts with each run of Markdown between directive lines parsed on its
// own.
void MarkdownDocumentReader::parseParts()
{
    buildParts(0, m_lines.size(), m_out.m_parts,
               [&](size_t from, size_t to, std::vector<Part> &into) {
                   if (from >= to)
                       return;
                   const qsizetype begin = m_lines[from].begin;
                   const qsizetype end = m_lines[to - 1].next;
                   Tree tree = parse(begin, end, true);
                   if (tree->first_child)
                       into.push_back(blockRun(tree->first_child, nullptr));
                   keepWithWrittenBlocks(std::move(tree), begin, end);
               });
}
