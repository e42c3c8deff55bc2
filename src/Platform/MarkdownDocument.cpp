#include "Platform/MarkdownDocument.h"

#include <QByteArray>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>

// Copies cmark-gfm trees into MarkdownNode trees. A friend of MarkdownNode.
class MarkdownTreeBuilder
{
public:
    // Parses UTF-8 Markdown and appends the top-level blocks.
    static void appendParsed(const char *data, size_t size, std::vector<MarkdownNode> &out);
    // The same, recognising block directives.
    static void appendWithDirectives(const QByteArray &text, std::vector<MarkdownNode> &out);
    static std::vector<MarkdownNode> &childrenOf(MarkdownNode &node) { return node.m_children; }

private:
    static MarkdownNode convert(cmark_node *node, cmark_node *written, int depth);
    static void convertChildren(cmark_node *parent, cmark_node *written, MarkdownNode &into,
                                int depth);
    static void convertTable(cmark_node *table, cmark_node *written, MarkdownNode &into, int depth);
    static MarkdownNode flattened(cmark_node *node);
};

namespace {

struct CmarkTreeDeleter
{
    void operator()(cmark_node *node) const { cmark_node_free(node); }
};
using CmarkTree = std::unique_ptr<cmark_node, CmarkTreeDeleter>;

struct CmarkParserDeleter
{
    void operator()(cmark_parser *parser) const { cmark_parser_free(parser); }
};

CmarkTree parseWithCmark(const char *data, size_t size, bool smart)
{
    static std::once_flag registered;
    std::call_once(registered, [] { cmark_gfm_core_extensions_ensure_registered(); });

    int options = CMARK_OPT_SOURCEPOS;
    if (smart)
        options |= CMARK_OPT_SMART;
    std::unique_ptr<cmark_parser, CmarkParserDeleter> parser(cmark_parser_new(options));
    for (const char *name : {"table", "strikethrough", "tasklist"}) {
        if (cmark_syntax_extension *extension = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser.get(), extension);
    }
    cmark_parser_feed(parser.get(), data, size);
    return CmarkTree(cmark_parser_finish(parser.get()));
}

QString literalOf(cmark_node *node)
{
    const char *literal = cmark_node_get_literal(node);
    return literal ? QString::fromUtf8(literal) : QString();
}

bool typeIs(cmark_node *node, const char *name)
{
    const char *type = cmark_node_get_type_string(node);
    return type && std::strcmp(type, name) == 0;
}

bool isAddressEnd(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == '<' ||
        c == '>' || c == '"' || c == '\'';
}

// Whether smart punctuation could change a web address in this text: one
// holding "--" or "...", or one followed by a straight quote (which would
// turn curly and join the address). Only then is the text parsed a second
// time without smart punctuation to keep the address as written.
bool smartPunctuationTouchesAddress(const char *data, size_t size)
{
    const std::string_view text(data, size);
    size_t from = 0;
    while (true) {
        const size_t at = text.find("http", from);
        if (at == std::string_view::npos)
            return false;
        size_t end = at + 4;
        if (end < size && text[end] == 's')
            ++end;
        if (text.substr(end, 3) != "://") {
            from = at + 4;
            continue;
        }
        while (end < size && !isAddressEnd(text[end]))
            ++end;
        const std::string_view address = text.substr(at, end - at);
        if (address.find("--") != std::string_view::npos ||
            address.find("...") != std::string_view::npos)
            return true;
        if (end < size && (text[end] == '"' || text[end] == '\''))
            return true;
        from = end;
    }
}

} // namespace

void MarkdownTreeBuilder::appendParsed(const char *data, size_t size,
                                       std::vector<MarkdownNode> &out)
{
    CmarkTree tree = parseWithCmark(data, size, true);
    CmarkTree written;
    if (smartPunctuationTouchesAddress(data, size))
        written = parseWithCmark(data, size, false);
    MarkdownNode document(MarkdownNode::Kind::Document);
    convertChildren(tree.get(), written.get(), document, 1);
    for (MarkdownNode &child : document.m_children)
        out.push_back(std::move(child));
}

// A node nested deeper than this keeps its text but not its structure: every
// walk over the tree recurses, and a line of a few thousand ">" must not
// exhaust the stack.
constexpr int kMaxDepth = 64;

// The text of a node nested too deep, read without recursion: a block
// becomes a paragraph holding one text run, an inline a text run, with a
// line feed after each block and at each line break.
MarkdownNode MarkdownTreeBuilder::flattened(cmark_node *node)
{
    const bool block = (cmark_node_get_type(node) & CMARK_NODE_TYPE_MASK) == CMARK_NODE_TYPE_BLOCK;
    MarkdownNode text(MarkdownNode::Kind::Text);
    std::unique_ptr<cmark_iter, void (*)(cmark_iter *)> iter(cmark_iter_new(node), cmark_iter_free);
    cmark_event_type event;
    while ((event = cmark_iter_next(iter.get())) != CMARK_EVENT_DONE) {
        cmark_node *current = cmark_iter_get_node(iter.get());
        const cmark_node_type type = cmark_node_get_type(current);
        const bool currentIsBlock = (type & CMARK_NODE_TYPE_MASK) == CMARK_NODE_TYPE_BLOCK;
        if (event == CMARK_EVENT_EXIT) {
            if (currentIsBlock && current != node && !text.m_text.endsWith(QLatin1Char('\n')))
                text.m_text += QLatin1Char('\n');
            continue;
        }
        if (type == CMARK_NODE_SOFTBREAK)
            text.m_text += QLatin1Char(' ');
        else if (type == CMARK_NODE_LINEBREAK)
            text.m_text += QLatin1Char('\n');
        else if (!cmark_node_first_child(current))
            text.m_text += literalOf(current);
    }
    while (text.m_text.endsWith(QLatin1Char('\n')))
        text.m_text.chop(1);
    if (!block)
        return text;
    MarkdownNode paragraph(MarkdownNode::Kind::Paragraph);
    paragraph.m_children.push_back(std::move(text));
    return paragraph;
}

// `written`, when not null, is the same node in the tree parsed without smart
// punctuation; the two trees have the same shape apart from text runs.
MarkdownNode MarkdownTreeBuilder::convert(cmark_node *node, cmark_node *written, int depth)
{
    using Kind = MarkdownNode::Kind;
    if (depth > kMaxDepth && cmark_node_first_child(node))
        return flattened(node);
    MarkdownNode out;
    switch (cmark_node_get_type(node)) {
    case CMARK_NODE_BLOCK_QUOTE:
        out.m_kind = Kind::BlockQuote;
        break;
    case CMARK_NODE_LIST:
        if (cmark_node_get_list_type(node) == CMARK_ORDERED_LIST) {
            out.m_kind = Kind::OrderedList;
            out.m_number = cmark_node_get_list_start(node);
        } else {
            out.m_kind = Kind::UnorderedList;
        }
        break;
    case CMARK_NODE_ITEM:
        out.m_kind = Kind::ListItem;
        if (typeIs(node, "tasklist")) {
            out.m_checkbox = cmark_gfm_extensions_get_tasklist_item_checked(node)
                ? MarkdownNode::Checkbox::Checked
                : MarkdownNode::Checkbox::Unchecked;
        }
        break;
    case CMARK_NODE_CODE_BLOCK: {
        out.m_kind = Kind::CodeBlock;
        out.m_text = literalOf(node);
        const char *info = cmark_node_get_fence_info(node);
        out.m_extra = info ? QString::fromUtf8(info) : QString();
        return out;
    }
    case CMARK_NODE_HTML_BLOCK:
        out.m_kind = Kind::HTMLBlock;
        out.m_text = literalOf(node);
        return out;
    case CMARK_NODE_PARAGRAPH:
        out.m_kind = Kind::Paragraph;
        break;
    case CMARK_NODE_HEADING:
        out.m_kind = Kind::Heading;
        out.m_number = cmark_node_get_heading_level(node);
        break;
    case CMARK_NODE_THEMATIC_BREAK:
        out.m_kind = Kind::ThematicBreak;
        return out;
    case CMARK_NODE_TEXT:
        out.m_kind = Kind::Text;
        out.m_text = literalOf(node);
        return out;
    case CMARK_NODE_SOFTBREAK:
        out.m_kind = Kind::SoftBreak;
        return out;
    case CMARK_NODE_LINEBREAK:
        out.m_kind = Kind::LineBreak;
        return out;
    case CMARK_NODE_CODE:
        out.m_kind = Kind::InlineCode;
        out.m_text = literalOf(node);
        return out;
    case CMARK_NODE_HTML_INLINE:
        out.m_kind = Kind::InlineHTML;
        out.m_text = literalOf(node);
        return out;
    case CMARK_NODE_EMPH:
        out.m_kind = Kind::Emphasis;
        break;
    case CMARK_NODE_STRONG:
        out.m_kind = Kind::Strong;
        break;
    case CMARK_NODE_LINK:
    case CMARK_NODE_IMAGE: {
        out.m_kind = cmark_node_get_type(node) == CMARK_NODE_LINK ? Kind::Link : Kind::Image;
        const char *url = cmark_node_get_url(node);
        out.m_text = url ? QString::fromUtf8(url) : QString();
        break;
    }
    default:
        if (typeIs(node, "table")) {
            out.m_kind = Kind::Table;
            convertTable(node, written, out, depth);
            return out;
        }
        if (typeIs(node, "table_cell"))
            out.m_kind = Kind::TableCell;
        else if (typeIs(node, "strikethrough"))
            out.m_kind = Kind::Strikethrough;
        else
            out.m_kind = Kind::Other;
        break;
    }
    convertChildren(node, written, out, depth + 1);
    return out;
}

// `depth` is the depth of the children (the root's children are at 1).
void MarkdownTreeBuilder::convertChildren(cmark_node *parent, cmark_node *written,
                                          MarkdownNode &into, int depth)
{
    size_t count = 0;
    for (cmark_node *child = cmark_node_first_child(parent); child; child = cmark_node_next(child))
        ++count;
    into.m_children.reserve(count);
    cmark_node *child = cmark_node_first_child(parent);
    cmark_node *writtenChild = written ? cmark_node_first_child(written) : nullptr;
    bool inStep = written != nullptr;
    while (child) {
        if (cmark_node_get_type(child) == CMARK_NODE_TEXT) {
            MarkdownNode text(MarkdownNode::Kind::Text);
            for (; child && cmark_node_get_type(child) == CMARK_NODE_TEXT;
                 child = cmark_node_next(child))
                text.m_text += literalOf(child);
            if (inStep) {
                if (writtenChild && cmark_node_get_type(writtenChild) == CMARK_NODE_TEXT) {
                    QString asWritten;
                    for (; writtenChild && cmark_node_get_type(writtenChild) == CMARK_NODE_TEXT;
                         writtenChild = cmark_node_next(writtenChild))
                        asWritten += literalOf(writtenChild);
                    if (asWritten != text.m_text)
                        text.m_extra = asWritten;
                } else {
                    inStep = false;
                }
            }
            into.m_children.push_back(std::move(text));
            continue;
        }
        cmark_node *counterpart = nullptr;
        if (inStep) {
            if (writtenChild && cmark_node_get_type(writtenChild) == cmark_node_get_type(child)) {
                counterpart = writtenChild;
                writtenChild = cmark_node_next(writtenChild);
            } else {
                inStep = false;
            }
        }
        into.m_children.push_back(convert(child, counterpart, depth));
        child = cmark_node_next(child);
    }
}

// A cmark-gfm table holds rows, the first marked as the header; ours holds
// a head (with the header's cells) and a body (with the other rows), the body
// present even when empty.
void MarkdownTreeBuilder::convertTable(cmark_node *table, cmark_node *written, MarkdownNode &into,
                                       int depth)
{
    MarkdownNode head(MarkdownNode::Kind::TableHead);
    MarkdownNode body(MarkdownNode::Kind::TableBody);
    cmark_node *writtenRow = written ? cmark_node_first_child(written) : nullptr;
    for (cmark_node *row = cmark_node_first_child(table); row; row = cmark_node_next(row)) {
        if (cmark_gfm_extensions_get_table_row_is_header(row)) {
            convertChildren(row, writtenRow, head, depth + 2);
        } else {
            MarkdownNode converted(MarkdownNode::Kind::TableRow);
            convertChildren(row, writtenRow, converted, depth + 3);
            body.m_children.push_back(std::move(converted));
        }
        if (writtenRow)
            writtenRow = cmark_node_next(writtenRow);
    }
    into.m_children.push_back(std::move(head));
    into.m_children.push_back(std::move(body));
}

namespace {

// ---- block directives ----------------------------------------------------

struct Line
{
    qsizetype begin = 0; // first byte
    qsizetype end = 0; // one past the last byte before the line ending
    qsizetype next = 0; // first byte of the next line
};

enum class LineRole { Text, Bare, Opener, Closer };

struct DirectiveLine
{
    LineRole role = LineRole::Text;
    QString name;
    QString arguments;
    bool hasArguments = false;
    qsizetype closer = -1; // for a matched opener: the index of its closing line
};

std::vector<Line> splitLines(const QByteArray &text)
{
    std::vector<Line> lines;
    qsizetype begin = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = text[i];
        if (c != '\n' && c != '\r')
            continue;
        qsizetype next = i + 1;
        if (c == '\r' && next < size && text[next] == '\n')
            ++next;
        lines.push_back({begin, i, next});
        begin = next;
        i = next - 1;
    }
    if (begin < size)
        lines.push_back({begin, size, size});
    return lines;
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Parses a line starting with "@" by the directive-line grammar.
bool readDirectiveLine(const QString &line, DirectiveLine &out)
{
    qsizetype i = 1;
    const qsizetype size = line.size();
    if (i >= size || !line[i].isLetter())
        return false;
    while (
        i < size &&
        (line[i].isLetterOrNumber() || line[i] == QLatin1Char('_') || line[i] == QLatin1Char('-')))
        ++i;
    out.name = line.mid(1, i - 1);
    while (i < size && isBlank(line[i]))
        ++i;
    if (i < size && line[i] == QLatin1Char('(')) {
        const qsizetype close = line.indexOf(QLatin1Char(')'), i + 1);
        if (close < 0)
            return false;
        out.arguments = line.mid(i + 1, close - i - 1);
        out.hasArguments = true;
        i = close + 1;
        while (i < size && isBlank(line[i]))
            ++i;
    }
    out.role = LineRole::Bare;
    if (i < size && line[i] == QLatin1Char('{')) {
        out.role = LineRole::Opener;
        ++i;
        while (i < size && isBlank(line[i]))
            ++i;
    }
    return i == size;
}

// Whether an HTML block runs to an end marker ("<!--" to "-->", "<?" to
// "?>", "<!X" to ">", "<![CDATA[" to "]]>", "<script", "<pre", "<style",
// "<textarea" to their closing tag) rather than to a blank line.
bool endsAtMarker(const char *literal)
{
    QByteArray lower = QByteArray(literal ? literal : "").trimmed().toLower();
    const qsizetype lineEnd = lower.indexOf('\n');
    if (lineEnd >= 0)
        lower.truncate(lineEnd);
    for (const char *marker : {"<!--", "<?", "<![cdata["}) {
        if (lower.startsWith(marker))
            return true;
    }
    if (lower.size() > 2 && lower.startsWith("<!") && lower[2] >= 'a' && lower[2] <= 'z')
        return true;
    for (const char *tag : {"<script", "<pre", "<style", "<textarea"}) {
        const qsizetype after = qsizetype(std::strlen(tag));
        if (lower.startsWith(tag) &&
            (after == lower.size() || lower[after] == '>' || lower[after] == ' ' ||
             lower[after] == '\t' || lower[after] == '\r'))
            return true;
    }
    return false;
}

// Marks the lines in which no directive is recognised: those of code blocks
// (fenced or indented, at any depth, inside list items and quotes too) and
// of HTML blocks that run to an end marker, found by letting cmark-gfm read
// the whole text, so the code blocks are exactly the ones it renders.
std::vector<bool> codeLines(const QByteArray &text, size_t lineCount)
{
    std::vector<bool> inCode(lineCount, false);
    CmarkTree tree = parseWithCmark(text.constData(), static_cast<size_t>(text.size()), false);
    std::unique_ptr<cmark_iter, void (*)(cmark_iter *)> iter(cmark_iter_new(tree.get()),
                                                             cmark_iter_free);
    cmark_event_type event;
    while ((event = cmark_iter_next(iter.get())) != CMARK_EVENT_DONE) {
        cmark_node *node = cmark_iter_get_node(iter.get());
        if (event != CMARK_EVENT_ENTER)
            continue;
        const cmark_node_type type = cmark_node_get_type(node);
        const bool code = type == CMARK_NODE_CODE_BLOCK ||
            (type == CMARK_NODE_HTML_BLOCK && endsAtMarker(cmark_node_get_literal(node)));
        if (!code)
            continue;
        // cmark-gfm counts lines from 1.
        const int first = std::max(cmark_node_get_start_line(node), 1);
        const int last = std::min(cmark_node_get_end_line(node), static_cast<int>(lineCount));
        for (int line = first; line <= last; ++line)
            inCode[static_cast<size_t>(line - 1)] = true;
    }
    return inCode;
}

void classifyLines(const QByteArray &text, const std::vector<Line> &lines,
                   std::vector<DirectiveLine> &roles)
{
    roles.assign(lines.size(), DirectiveLine{});
    std::vector<DirectiveLine> read(lines.size());
    bool anyDirective = false;
    for (size_t index = 0; index < lines.size(); ++index) {
        const Line &line = lines[index];
        if (line.begin < line.end && text[line.begin] == '@') {
            const QString content =
                QString::fromUtf8(text.constData() + line.begin, line.end - line.begin);
            if (readDirectiveLine(content, read[index]))
                anyDirective = true;
            else
                read[index] = DirectiveLine{};
        }
    }
    if (!anyDirective)
        return;
    const std::vector<bool> inCode = codeLines(text, lines.size());
    std::vector<qsizetype> openers;
    for (size_t index = 0; index < lines.size(); ++index) {
        const Line &line = lines[index];
        if (inCode[index])
            continue;
        if (line.begin < line.end && text[line.begin] == '@') {
            // Bodies nested too deep stay text, as deep Markdown keeps only
            // its text.
            if (read[index].role == LineRole::Opener && openers.size() >= size_t(kMaxDepth))
                continue;
            roles[index] = read[index];
            if (roles[index].role == LineRole::Opener)
                openers.push_back(static_cast<qsizetype>(index));
            continue;
        }
        const QByteArray trimmed = text.mid(line.begin, line.end - line.begin).trimmed();
        if (trimmed == "}" && !openers.empty()) {
            roles[index].role = LineRole::Closer;
            roles[static_cast<size_t>(openers.back())].closer = static_cast<qsizetype>(index);
            openers.pop_back();
        }
    }
    // An opener that never closed is ordinary text.
    for (qsizetype opener : openers)
        roles[static_cast<size_t>(opener)].role = LineRole::Text;
}

} // namespace

void MarkdownTreeBuilder::appendWithDirectives(const QByteArray &text,
                                               std::vector<MarkdownNode> &out)
{
    const std::vector<Line> lines = splitLines(text);
    std::vector<DirectiveLine> roles;
    classifyLines(text, lines, roles);

    // Appends the Markdown of lines [first, last) with its directives.
    auto parseRange = [&](auto &self, size_t first, size_t last,
                          std::vector<MarkdownNode> &into) -> void {
        auto parseSegment = [&](size_t from, size_t to) {
            if (from >= to)
                return;
            const qsizetype begin = lines[from].begin;
            const qsizetype end = lines[to - 1].next;
            appendParsed(text.constData() + begin, static_cast<size_t>(end - begin), into);
        };
        size_t segment = first;
        size_t index = first;
        while (index < last) {
            const DirectiveLine &role = roles[index];
            if (role.role != LineRole::Bare && role.role != LineRole::Opener) {
                ++index;
                continue;
            }
            parseSegment(segment, index);
            MarkdownNode directive(MarkdownNode::Kind::BlockDirective);
            directive.m_text = role.name;
            directive.m_extra = role.arguments;
            directive.m_hasExtra = role.hasArguments;
            if (role.role == LineRole::Opener) {
                const size_t closer = static_cast<size_t>(role.closer);
                self(self, index + 1, closer, directive.m_children);
                index = closer + 1;
            } else {
                ++index;
            }
            into.push_back(std::move(directive));
            segment = index;
        }
        parseSegment(segment, last);
    };
    parseRange(parseRange, 0, lines.size(), out);
}

MarkdownDocument MarkdownDocument::parse(const QString &text, MarkdownParseOptions options)
{
    const QByteArray utf8 = text.toUtf8();
    MarkdownDocument document;
    std::vector<MarkdownNode> &children = MarkdownTreeBuilder::childrenOf(document.m_root);
    // Without any at sign there is no directive to look for.
    if (options == MarkdownParseOptions::BlockDirectives && utf8.contains('@'))
        MarkdownTreeBuilder::appendWithDirectives(utf8, children);
    else
        MarkdownTreeBuilder::appendParsed(utf8.constData(), static_cast<size_t>(utf8.size()),
                                          children);
    return document;
}
