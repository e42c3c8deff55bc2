#include "Rendering/MarkdownParserService.h"

#include "Platform/MarkdownDocumentParse.h"
#include "Rendering/CssText.h"

#include <QStringList>
#include <QStringView>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>
#include <cmark-gfm/node.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Kind = MarkdownNode::Kind;

void appendEscaped(QString &out, QStringView text)
{
    qsizetype plain = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        QStringView entity;
        switch (c) {
        case u'&':
            entity = u"&amp;";
            break;
        case u'<':
            entity = u"&lt;";
            break;
        case u'>':
            entity = u"&gt;";
            break;
        case u'"':
            entity = u"&quot;";
            break;
        default:
            continue;
        }
        out += text.mid(plain, i - plain);
        out += entity;
        plain = i + 1;
    }
    out += text.mid(plain);
}

// Attribute values that must stay as written (an image's source is read back
// by the image passes, ampersands included) still may not end the attribute
// or open a tag.
void appendAttributeSafe(QString &out, QStringView text)
{
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            out += QStringLiteral("&quot;");
            break;
        case u'<':
            out += QStringLiteral("&lt;");
            break;
        case u'>':
            out += QStringLiteral("&gt;");
            break;
        default:
            out += c;
            break;
        }
    }
}

} // namespace

// ---- HTML straight from the parse -------------------------------------------
//
// renderHTML walks cmark-gfm's nodes and writes UTF-8, giving byte for byte
// what renderBlock gives for the MarkdownDocument tree of the same text
// (merged text runs, the text as written beside addresses, nodes nested too
// deep flattened to their text), without building that tree.

// The extensions' node types, exported by cmark-gfm's extension library.
extern "C" {
extern cmark_node_type CMARK_NODE_TABLE;
extern cmark_node_type CMARK_NODE_TABLE_ROW;
extern cmark_node_type CMARK_NODE_TABLE_CELL;
extern cmark_node_type CMARK_NODE_STRIKETHROUGH;
}

namespace {

using Part = MarkdownDocumentParse::Part;
constexpr int kMaxDepth = MarkdownDocumentParse::maxDepth;

std::string_view literal(const cmark_chunk &chunk)
{
    return {reinterpret_cast<const char *>(chunk.data), size_t(chunk.len)};
}

struct EscapeTable
{
    bool escape[256] = {};
    constexpr EscapeTable()
    {
        escape[size_t('&')] = true;
        escape[size_t('<')] = true;
        escape[size_t('>')] = true;
        escape[size_t('"')] = true;
    }
};
constexpr EscapeTable kEscape;

void escapeUtf8(std::string &out, std::string_view text)
{
    const char *data = text.data();
    const size_t size = text.size();
    size_t plain = 0;
    for (size_t i = 0; i < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(data[i]);
        if (!kEscape.escape[c])
            continue;
        out.append(data + plain, i - plain);
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += "&quot;";
            break;
        }
        plain = i + 1;
    }
    out.append(data + plain, size - plain);
}

void attributeSafeUtf8(std::string &out, std::string_view text)
{
    for (const char c : text) {
        if (c == '"')
            out += "&quot;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
}

// Where a web address starting at `from` ends: at white space (Unicode's,
// as QChar::isSpace reads it), an angle bracket, a double quote or an
// apostrophe.
size_t addressStop(std::string_view text, size_t from)
{
    const size_t size = text.size();
    size_t i = from;
    while (i < size) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c == '<' || c == '>' || c == '"' || c == '\'' || QChar::isSpace(char32_t(c)))
                return i;
            ++i;
            continue;
        }
        size_t length = 1;
        char32_t codePoint = c;
        if (c >= 0xF0) {
            length = 4;
            codePoint = c & 0x07;
        } else if (c >= 0xE0) {
            length = 3;
            codePoint = c & 0x0F;
        } else if (c >= 0xC0) {
            length = 2;
            codePoint = c & 0x1F;
        }
        if (i + length > size)
            length = size - i;
        for (size_t k = 1; k < length; ++k)
            codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        if (length > 1 && QChar::isSpace(codePoint))
            return i;
        i += length;
    }
    return size;
}

// The next match of https?://[^\s<>"']+ at or after `from`.
bool findAddressUtf8(std::string_view text, size_t from, size_t &start, size_t &end)
{
    const size_t size = text.size();
    while (true) {
        const size_t at = text.find("http", from);
        if (at == std::string_view::npos)
            return false;
        size_t scheme = at + 4;
        if (scheme < size && text[scheme] == 's')
            ++scheme;
        if (text.substr(scheme, 3) == "://") {
            const size_t stop = addressStop(text, scheme + 3);
            if (stop > scheme + 3) {
                start = at;
                end = stop;
                return true;
            }
        }
        from = at + 1;
    }
}

size_t trimmedAddressEndUtf8(std::string_view text, size_t start, size_t end)
{
    static constexpr std::string_view punctuation = ".,;:!?";
    while (end > start && punctuation.find(text[end - 1]) != std::string_view::npos)
        --end;
    const std::string_view address = text.substr(start, end - start);
    auto opening = std::count(address.begin(), address.end(), '(');
    auto closing = std::count(address.begin(), address.end(), ')');
    while (end > start && text[end - 1] == ')' && opening < closing) {
        --end;
        --closing;
    }
    return end;
}

void linkUtf8(std::string &out, std::string_view address)
{
    out += "<a href=\"";
    escapeUtf8(out, address);
    out += "\">";
    escapeUtf8(out, address);
    out += "</a>";
}

void autolinkedUtf8(std::string &out, std::string_view text)
{
    size_t position = 0;
    size_t start = 0;
    size_t end = 0;
    while (findAddressUtf8(text, position, start, end)) {
        escapeUtf8(out, text.substr(position, start - position));
        const size_t addressEnd = trimmedAddressEndUtf8(text, start, end);
        linkUtf8(out, text.substr(start, addressEnd - start));
        escapeUtf8(out, text.substr(addressEnd, end - addressEnd));
        position = end;
    }
    escapeUtf8(out, text.substr(position));
}

// Maps each byte offset of the text as written onto the same place in the
// text after smart punctuation, or -1 inside a replaced group ("--", "...").
// Empty when the two do not line up.
std::vector<ptrdiff_t> alignWrittenUtf8(std::string_view written, std::string_view converted)
{
    static constexpr std::string_view leftDouble = "\u201C", rightDouble = "\u201D",
                                      leftSingle = "\u2018", rightSingle = "\u2019",
                                      ellipsis = "\u2026", enDash = "\u2013", emDash = "\u2014";
    std::vector<ptrdiff_t> map(written.size() + 1, -1);
    size_t i = 0;
    size_t j = 0;
    while (i < written.size() && j < converted.size()) {
        const char w = written[i];
        const std::string_view rest = converted.substr(j);
        map[i] = ptrdiff_t(j);
        if (w == converted[j]) {
            ++i;
            ++j;
        } else if ((w == '"' || w == '\'') &&
                   (rest.starts_with(leftDouble) || rest.starts_with(rightDouble) ||
                    rest.starts_with(leftSingle) || rest.starts_with(rightSingle))) {
            i += 1;
            j += 3;
        } else if (rest.starts_with(ellipsis) && written.substr(i, 3) == "...") {
            i += 3;
            j += 3;
        } else if (rest.starts_with(enDash) && written.substr(i, 2) == "--") {
            i += 2;
            j += 3;
        } else if (rest.starts_with(emDash) && written.substr(i, 3) == "---") {
            i += 3;
            j += 3;
        } else {
            return {};
        }
    }
    if (i != written.size() || j != converted.size())
        return {};
    map[i] = ptrdiff_t(j);
    return map;
}

void autolinkedAsWrittenUtf8(std::string &out, std::string_view converted, std::string_view written)
{
    const std::vector<ptrdiff_t> map = alignWrittenUtf8(written, converted);
    if (map.empty()) {
        autolinkedUtf8(out, converted);
        return;
    }
    auto at = [&](size_t offset) { return map[offset]; };
    std::string linked;
    size_t position = 0;
    size_t start = 0;
    size_t end = 0;
    while (findAddressUtf8(written, position, start, end)) {
        const size_t addressEnd = trimmedAddressEndUtf8(written, start, end);
        if (at(start) < 0 || at(addressEnd) < 0 || at(end) < 0) {
            autolinkedUtf8(out, converted);
            return;
        }
        escapeUtf8(linked,
                   converted.substr(size_t(at(position)), size_t(at(start) - at(position))));
        linkUtf8(linked, written.substr(start, addressEnd - start));
        escapeUtf8(linked,
                   converted.substr(size_t(at(addressEnd)), size_t(at(end) - at(addressEnd))));
        position = end;
    }
    escapeUtf8(linked, converted.substr(size_t(at(position))));
    out += linked;
}

// The tree's text runs and escapeAndAutolink link addresses as the parse's
// do, through the same UTF-8 code.
void appendAutolinked(QString &out, QStringView text)
{
    const QByteArray utf8 = text.toUtf8();
    std::string html;
    autolinkedUtf8(html, std::string_view(utf8.constData(), size_t(utf8.size())));
    out += QString::fromUtf8(html.data(), qsizetype(html.size()));
}

void appendAutolinkedAsWritten(QString &out, QStringView converted, QStringView written)
{
    const QByteArray convertedUtf8 = converted.toUtf8();
    const QByteArray writtenUtf8 = written.toUtf8();
    std::string html;
    autolinkedAsWrittenUtf8(
        html, std::string_view(convertedUtf8.constData(), size_t(convertedUtf8.size())),
        std::string_view(writtenUtf8.constData(), size_t(writtenUtf8.size())));
    out += QString::fromUtf8(html.data(), qsizetype(html.size()));
}

bool isBlockNode(cmark_node *node)
{
    return (node->type & CMARK_NODE_TYPE_MASK) == CMARK_NODE_TYPE_BLOCK;
}

// Whether a node at this depth stands only for its text.
bool isFlattened(cmark_node *node, int depth)
{
    return depth > kMaxDepth && node->first_child;
}

class HtmlWriter
{
public:
    HtmlWriter(const MarkdownDocumentParse &parse, std::string &out)
        : m_parse(parse)
        , m_out(out)
        , m_tasklist(cmark_find_syntax_extension("tasklist"))
    {
    }

    void parts(const std::vector<Part> &parts)
    {
        for (const Part &part : parts) {
            if (part.isDirective) {
                // A directive leaves no trace of its own: its blocks are
                // rendered in its place.
                this->parts(part.children);
                continue;
            }
            for (cmark_node *node = part.first; node != part.end; node = node->next)
                block(node, m_parse.writtenCounterpart(node), 1);
        }
    }

private:
    // A node that renderBlock would see as a paragraph: a real one, or any
    // block nested too deep.
    static bool actsAsParagraph(cmark_node *node, int depth)
    {
        return isFlattened(node, depth) ? isBlockNode(node) : node->type == CMARK_NODE_PARAGRAPH;
    }

    void flattenedText(cmark_node *node)
    {
        const QByteArray text = MarkdownDocumentParse::flattenedText(node);
        textRun(std::string_view(text.constData(), size_t(text.size())), {});
    }

    void block(cmark_node *node, cmark_node *written, int depth)
    {
        if (isFlattened(node, depth)) {
            if (isBlockNode(node)) {
                m_out += "<p>";
                flattenedText(node);
                m_out += "</p>\n";
            }
            // An inline at block level renders nothing of its own but its
            // children, which its flattened text run is not.
            return;
        }
        const cmark_node_type type = cmark_node_type(node->type);
        switch (type) {
        case CMARK_NODE_HEADING: {
            const char level = char('0' + node->as.heading.level);
            std::string plain;
            plainChildren(node, depth + 1, plain);
            const QByteArray slug = MarkdownParserService::slugify(
                                        QString::fromUtf8(plain.data(), qsizetype(plain.size())))
                                        .toUtf8();
            const std::string_view slugText(slug.constData(), size_t(slug.size()));
            m_out += "<h";
            m_out += level;
            m_out += " id=\"";
            m_out += slugText;
            m_out += "\"><a name=\"";
            m_out += slugText;
            m_out += "\"></a>";
            inlines(node, written, depth + 1);
            m_out += "</h";
            m_out += level;
            m_out += ">\n";
            return;
        }
        case CMARK_NODE_PARAGRAPH:
            m_out += "<p>";
            inlines(node, written, depth + 1);
            m_out += "</p>\n";
            return;
        case CMARK_NODE_CODE_BLOCK: {
            const std::string_view info = literal(node->as.code.info);
            if (!info.empty()) {
                m_out += "<pre><code class=\"language-";
                attributeSafeUtf8(m_out, info);
                m_out += "\">";
            } else {
                m_out += "<pre><code>";
            }
            escapeUtf8(m_out, literal(node->as.code.literal));
            m_out += "</code></pre>\n";
            return;
        }
        case CMARK_NODE_BLOCK_QUOTE:
            m_out += "<blockquote>\n";
            blocks(node, written, depth + 1);
            m_out += "</blockquote>\n";
            return;
        case CMARK_NODE_LIST:
            if (node->as.list.list_type == CMARK_ORDERED_LIST) {
                m_out += "<ol start=\"";
                m_out += std::to_string(unsigned(node->as.list.start));
                m_out += "\">\n";
                listItems(node, written, depth + 1, false);
                m_out += "</ol>\n";
            } else {
                m_out += "<ul>\n";
                listItems(node, written, depth + 1, true);
                m_out += "</ul>\n";
            }
            return;
        case CMARK_NODE_THEMATIC_BREAK:
            m_out += "<hr>\n";
            return;
        case CMARK_NODE_HTML_BLOCK:
            m_out += literal(node->as.literal);
            return;
        default:
            if (type == CMARK_NODE_TABLE) {
                table(node, written, depth);
                return;
            }
            if (!isBlockNode(node) && typeHasNoChildren(type))
                return;
            blocks(node, written, depth + 1);
            return;
        }
    }

    static bool typeHasNoChildren(cmark_node_type type)
    {
        return type == CMARK_NODE_TEXT || type == CMARK_NODE_CODE ||
            type == CMARK_NODE_HTML_INLINE || type == CMARK_NODE_SOFTBREAK ||
            type == CMARK_NODE_LINEBREAK;
    }

    // The children of a container as blocks, each paired with its written
    // counterpart while the two trees keep in step.
    void blocks(cmark_node *parent, cmark_node *written, int depth)
    {
        Pairing pairing(written);
        for (cmark_node *child = parent->first_child; child;) {
            if (child->type == CMARK_NODE_TEXT) {
                // A text run among blocks renders as renderBlock renders a
                // Text node: nothing.
                child = pairing.skipTextRun(child);
                continue;
            }
            block(child, pairing.counterpart(child), depth);
            child = child->next;
        }
    }

    void listItems(cmark_node *list, cmark_node *written, int depth, bool unordered)
    {
        Pairing pairing(written);
        for (cmark_node *item = list->first_child; item;) {
            if (item->type == CMARK_NODE_TEXT) {
                item = pairing.skipTextRun(item);
                continue;
            }
            cmark_node *writtenItem = pairing.counterpart(item);
            cmark_node *next = item->next;
            if (item->type != CMARK_NODE_ITEM || isFlattened(item, depth)) {
                item = next;
                continue;
            }
            if (unordered && m_tasklist && item->extension == m_tasklist) {
                m_out += "<li class=\"task-list-item\"><input type=\"checkbox\" disabled";
                if (cmark_gfm_extensions_get_tasklist_item_checked(item))
                    m_out += " checked";
                m_out += "> ";
            } else {
                m_out += "<li>";
            }
            // The item's text stands without a paragraph of its own. A
            // further paragraph right after it keeps its paragraph, so the
            // two do not run together into one line.
            bool afterParagraph = false;
            Pairing children(writtenItem);
            for (cmark_node *child = item->first_child; child;) {
                if (child->type == CMARK_NODE_TEXT) {
                    child = children.skipTextRun(child);
                    afterParagraph = false;
                    continue;
                }
                cmark_node *writtenChild = children.counterpart(child);
                const bool paragraph = actsAsParagraph(child, depth + 1);
                if (paragraph && !afterParagraph) {
                    if (isFlattened(child, depth + 1))
                        flattenedText(child);
                    else
                        inlines(child, writtenChild, depth + 2);
                } else {
                    block(child, writtenChild, depth + 1);
                }
                afterParagraph = paragraph;
                child = child->next;
            }
            m_out += "</li>\n";
            item = next;
        }
    }

    void table(cmark_node *table, cmark_node *written, int depth)
    {
        m_out += "<table>\n<thead>\n<tr>\n";
        cmark_node *writtenRow = written ? written->first_child : nullptr;
        for (cmark_node *row = table->first_child; row; row = row->next) {
            if (cmark_gfm_extensions_get_table_row_is_header(row))
                cells(row, writtenRow, depth + 2, "<th>", "</th>\n");
            if (writtenRow)
                writtenRow = writtenRow->next;
        }
        m_out += "</tr>\n</thead>\n<tbody>\n";
        writtenRow = written ? written->first_child : nullptr;
        for (cmark_node *row = table->first_child; row; row = row->next) {
            if (!cmark_gfm_extensions_get_table_row_is_header(row)) {
                m_out += "<tr>\n";
                cells(row, writtenRow, depth + 3, "<td>", "</td>\n");
                m_out += "</tr>\n";
            }
            if (writtenRow)
                writtenRow = writtenRow->next;
        }
        m_out += "</tbody>\n</table>\n";
    }

    // The cells of a row, at `depth`.
    void cells(cmark_node *row, cmark_node *written, int depth, const char *open, const char *close)
    {
        Pairing pairing(written);
        for (cmark_node *cell = row->first_child; cell;) {
            if (cell->type == CMARK_NODE_TEXT) {
                cell = pairing.skipTextRun(cell);
                continue;
            }
            cmark_node *writtenCell = pairing.counterpart(cell);
            if (cell->type == CMARK_NODE_TABLE_CELL && !isFlattened(cell, depth)) {
                m_out += open;
                inlines(cell, writtenCell, depth + 1);
                m_out += close;
            }
            cell = cell->next;
        }
    }

    // Walks a node's children beside those of its written counterpart for as
    // long as the two keep the same kinds, as MarkdownDocument pairs them.
    class Pairing
    {
    public:
        explicit Pairing(cmark_node *written)
            : m_written(written ? written->first_child : nullptr)
            , m_inStep(written != nullptr)
        {
        }

        cmark_node *counterpart(cmark_node *child)
        {
            if (!m_inStep)
                return nullptr;
            if (m_written && m_written->type == child->type) {
                cmark_node *found = m_written;
                m_written = m_written->next;
                return found;
            }
            m_inStep = false;
            return nullptr;
        }

        // Moves past a run of text nodes; `written` gets the run of the
        // counterpart when the two are in step (else it is left empty).
        cmark_node *skipTextRun(cmark_node *child, std::string *written = nullptr,
                                bool *hasWritten = nullptr)
        {
            while (child && child->type == CMARK_NODE_TEXT)
                child = child->next;
            if (hasWritten)
                *hasWritten = false;
            if (!m_inStep)
                return child;
            if (!m_written || m_written->type != CMARK_NODE_TEXT) {
                m_inStep = false;
                return child;
            }
            for (; m_written && m_written->type == CMARK_NODE_TEXT; m_written = m_written->next) {
                if (written)
                    *written += literal(m_written->as.literal);
            }
            if (hasWritten)
                *hasWritten = true;
            return child;
        }

    private:
        cmark_node *m_written;
        bool m_inStep;
    };

    void inlines(cmark_node *parent, cmark_node *written, int depth)
    {
        Pairing pairing(written);
        for (cmark_node *child = parent->first_child; child;) {
            if (child->type != CMARK_NODE_TEXT) {
                inlineNode(child, pairing.counterpart(child), depth);
                child = child->next;
                continue;
            }
            // A run of text nodes is one text to link addresses in.
            std::string_view converted = literal(child->as.literal);
            cmark_node *after = child->next;
            if (after && after->type == CMARK_NODE_TEXT) {
                m_run.assign(converted);
                for (; after && after->type == CMARK_NODE_TEXT; after = after->next)
                    m_run += literal(after->as.literal);
                converted = m_run;
            }
            m_writtenRun.clear();
            bool hasWritten = false;
            pairing.skipTextRun(child, &m_writtenRun, &hasWritten);
            if (hasWritten && m_writtenRun != converted)
                textRun(converted, m_writtenRun);
            else
                textRun(converted, {});
            child = after;
        }
    }

    void textRun(std::string_view converted, std::string_view written)
    {
        if (m_insideLink)
            escapeUtf8(m_out, converted);
        else if (written.empty())
            autolinkedUtf8(m_out, converted);
        else
            autolinkedAsWrittenUtf8(m_out, converted, written);
    }

    void inlineNode(cmark_node *node, cmark_node *written, int depth)
    {
        if (isFlattened(node, depth)) {
            flattenedText(node);
            return;
        }
        const cmark_node_type type = cmark_node_type(node->type);
        switch (type) {
        case CMARK_NODE_STRONG:
            m_out += "<strong>";
            inlines(node, written, depth + 1);
            m_out += "</strong>";
            return;
        case CMARK_NODE_EMPH:
            m_out += "<em>";
            inlines(node, written, depth + 1);
            m_out += "</em>";
            return;
        case CMARK_NODE_CODE:
            m_out += "<code>";
            escapeUtf8(m_out, literal(node->as.literal));
            m_out += "</code>";
            return;
        case CMARK_NODE_LINK: {
            m_out += "<a href=\"";
            const std::string_view url = literal(node->as.link.url);
            if (url.empty())
                m_out += '#';
            else
                escapeUtf8(m_out, url);
            m_out += "\">";
            m_insideLink = true;
            inlines(node, written, depth + 1);
            m_insideLink = false;
            m_out += "</a>";
            return;
        }
        case CMARK_NODE_IMAGE: {
            m_out += "<img src=\"";
            attributeSafeUtf8(m_out, literal(node->as.link.url));
            m_out += "\" alt=\"";
            std::string plain;
            plainChildren(node, depth + 1, plain);
            escapeUtf8(m_out, plain);
            m_out += "\">";
            return;
        }
        case CMARK_NODE_SOFTBREAK:
        case CMARK_NODE_LINEBREAK:
            m_out += "<br>\n";
            return;
        case CMARK_NODE_HTML_INLINE:
            m_out += literal(node->as.literal);
            return;
        default:
            if (type == CMARK_NODE_STRIKETHROUGH) {
                m_out += "<del>";
                inlines(node, written, depth + 1);
                m_out += "</del>";
                return;
            }
            inlines(node, written, depth + 1);
            return;
        }
    }

    // MarkdownNode::plainText of the node's children, which stand at `depth`.
    static void plainChildren(cmark_node *parent, int depth, std::string &out)
    {
        for (cmark_node *child = parent->first_child; child; child = child->next) {
            const cmark_node_type type = cmark_node_type(child->type);
            if (type == CMARK_NODE_TEXT) {
                out += literal(child->as.literal);
                continue;
            }
            if (isFlattened(child, depth)) {
                const QByteArray text = MarkdownDocumentParse::flattenedText(child);
                out.append(text.constData(), size_t(text.size()));
                continue;
            }
            switch (type) {
            case CMARK_NODE_SOFTBREAK:
                out += ' ';
                break;
            case CMARK_NODE_LINEBREAK:
                out += '\n';
                break;
            case CMARK_NODE_CODE:
                out += '`';
                out += literal(child->as.literal);
                out += '`';
                break;
            case CMARK_NODE_HTML_INLINE:
                out += literal(child->as.literal);
                break;
            case CMARK_NODE_HTML_BLOCK:
            case CMARK_NODE_CODE_BLOCK:
                break;
            default:
                if (type == CMARK_NODE_STRIKETHROUGH) {
                    out += '~';
                    plainChildren(child, depth + 1, out);
                    out += '~';
                } else {
                    plainChildren(child, depth + 1, out);
                }
                break;
            }
        }
    }

    const MarkdownDocumentParse &m_parse;
    std::string &m_out;
    cmark_syntax_extension *m_tasklist;
    bool m_insideLink = false;
    std::string m_run;
    std::string m_writtenRun;
};

} // namespace

QString MarkdownParserService::renderHTML(const QString &markdown) const
{
    const MarkdownDocumentParse parse(markdown, MarkdownParseOptions::BlockDirectives);
    std::string html;
    html.reserve(size_t(markdown.size()) * 2 + 64);
    HtmlWriter(parse, html).parts(parse.parts());
    return QString::fromUtf8(html.data(), qsizetype(html.size()));
}

void MarkdownParserService::renderBlock(const MarkdownNode &node, HTMLRenderState &state) const
{
    QString &html = state.html;
    switch (node.kind()) {
    case Kind::Heading: {
        const QString level = QString::number(node.level());
        const QString slug = slugify(node.plainText());
        html += QStringLiteral("<h") + level + QStringLiteral(" id=\"") + slug +
            QStringLiteral("\"><a name=\"") + slug + QStringLiteral("\"></a>");
        renderChildrenInline(node, state);
        html += QStringLiteral("</h") + level + QStringLiteral(">\n");
        return;
    }
    case Kind::Paragraph:
        html += QStringLiteral("<p>");
        renderChildrenInline(node, state);
        html += QStringLiteral("</p>\n");
        return;
    case Kind::CodeBlock: {
        const std::optional<QString> language = node.language();
        if (language) {
            html += QStringLiteral("<pre><code class=\"language-");
            appendAttributeSafe(html, *language);
            html += QStringLiteral("\">");
        } else {
            html += QStringLiteral("<pre><code>");
        }
        appendEscaped(html, node.code());
        html += QStringLiteral("</code></pre>\n");
        return;
    }
    case Kind::BlockQuote:
        html += QStringLiteral("<blockquote>\n");
        for (const MarkdownNode &child : node.children())
            renderBlock(child, state);
        html += QStringLiteral("</blockquote>\n");
        return;
    case Kind::UnorderedList:
        html += QStringLiteral("<ul>\n");
        renderListItems(node, state);
        html += QStringLiteral("</ul>\n");
        return;
    case Kind::OrderedList:
        html += QStringLiteral("<ol start=\"") + QString::number(node.startIndex()) +
            QStringLiteral("\">\n");
        renderListItems(node, state);
        html += QStringLiteral("</ol>\n");
        return;
    case Kind::ThematicBreak:
        html += QStringLiteral("<hr>\n");
        return;
    case Kind::Table: {
        html += QStringLiteral("<table>\n<thead>\n<tr>\n");
        if (const MarkdownNode *head = node.head()) {
            for (const MarkdownNode *cell : head->cells()) {
                html += QStringLiteral("<th>");
                renderChildrenInline(*cell, state);
                html += QStringLiteral("</th>\n");
            }
        }
        html += QStringLiteral("</tr>\n</thead>\n<tbody>\n");
        if (const MarkdownNode *body = node.body()) {
            for (const MarkdownNode *row : body->rows()) {
                html += QStringLiteral("<tr>\n");
                for (const MarkdownNode *cell : row->cells()) {
                    html += QStringLiteral("<td>");
                    renderChildrenInline(*cell, state);
                    html += QStringLiteral("</td>\n");
                }
                html += QStringLiteral("</tr>\n");
            }
        }
        html += QStringLiteral("</tbody>\n</table>\n");
        return;
    }
    case Kind::HTMLBlock:
        html += node.rawHTML();
        return;
    default:
        // A block directive (or any other container) leaves no trace of its
        // own: its blocks are rendered in its place.
        for (const MarkdownNode &child : node.children())
            renderBlock(child, state);
        return;
    }
}

void MarkdownParserService::renderListItems(const MarkdownNode &list, HTMLRenderState &state) const
{
    const bool unordered = list.kind() == Kind::UnorderedList;
    for (const MarkdownNode *item : list.listItems()) {
        const MarkdownNode::Checkbox box = item->checkbox();
        if (unordered && box != MarkdownNode::Checkbox::Absent) {
            state.html +=
                QStringLiteral("<li class=\"task-list-item\"><input type=\"checkbox\" disabled");
            if (box == MarkdownNode::Checkbox::Checked)
                state.html += QStringLiteral(" checked");
            state.html += QStringLiteral("> ");
        } else {
            state.html += QStringLiteral("<li>");
        }
        // The item's text stands without a paragraph of its own. A further
        // paragraph right after it keeps its paragraph, so the two do not
        // run together into one line.
        bool afterParagraph = false;
        for (const MarkdownNode &child : item->children()) {
            if (child.kind() == Kind::Paragraph && !afterParagraph)
                renderChildrenInline(child, state);
            else
                renderBlock(child, state);
            afterParagraph = child.kind() == Kind::Paragraph;
        }
        state.html += QStringLiteral("</li>\n");
    }
}

void MarkdownParserService::renderChildrenInline(const MarkdownNode &node,
                                                 HTMLRenderState &state) const
{
    for (const MarkdownNode &child : node.children())
        renderInline(child, state);
}

void MarkdownParserService::renderInline(const MarkdownNode &node, HTMLRenderState &state) const
{
    QString &html = state.html;
    switch (node.kind()) {
    case Kind::Text:
        if (state.isInsideLink) {
            appendEscaped(html, node.string());
        } else {
            const QString written = node.writtenString();
            if (written.isEmpty())
                appendAutolinked(html, node.string());
            else
                appendAutolinkedAsWritten(html, node.string(), written);
        }
        return;
    case Kind::Strong:
        html += QStringLiteral("<strong>");
        renderChildrenInline(node, state);
        html += QStringLiteral("</strong>");
        return;
    case Kind::Emphasis:
        html += QStringLiteral("<em>");
        renderChildrenInline(node, state);
        html += QStringLiteral("</em>");
        return;
    case Kind::Strikethrough:
        html += QStringLiteral("<del>");
        renderChildrenInline(node, state);
        html += QStringLiteral("</del>");
        return;
    case Kind::InlineCode:
        html += QStringLiteral("<code>");
        appendEscaped(html, node.code());
        html += QStringLiteral("</code>");
        return;
    case Kind::Link: {
        html += QStringLiteral("<a href=\"");
        const std::optional<QString> destination = node.destination();
        if (destination)
            appendEscaped(html, *destination);
        else
            html += QLatin1Char('#');
        html += QStringLiteral("\">");
        state.isInsideLink = true;
        renderChildrenInline(node, state);
        state.isInsideLink = false;
        html += QStringLiteral("</a>");
        return;
    }
    case Kind::Image:
        html += QStringLiteral("<img src=\"");
        appendAttributeSafe(html, node.source().value_or(QString()));
        html += QStringLiteral("\" alt=\"");
        appendEscaped(html, node.plainText());
        html += QStringLiteral("\">");
        return;
    case Kind::SoftBreak:
    case Kind::LineBreak:
        html += QStringLiteral("<br>\n");
        return;
    case Kind::InlineHTML:
        html += node.rawHTML();
        return;
    default:
        renderChildrenInline(node, state);
        return;
    }
}

QString MarkdownParserService::slugify(const QString &text)
{
    const QString decomposed = text.toLower().normalized(QString::NormalizationForm_D);
    QString slug;
    slug.reserve(decomposed.size());
    bool pendingSpace = false;
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        char32_t codePoint = decomposed[i].unicode();
        qsizetype units = 1;
        if (QChar::isHighSurrogate(codePoint) && i + 1 < decomposed.size() &&
            decomposed[i + 1].isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(decomposed[i], decomposed[i + 1]);
            units = 2;
        }
        const QChar::Category category = QChar::category(codePoint);
        const qsizetype first = i;
        i += units - 1;
        if (QChar::isSpace(codePoint)) {
            pendingSpace = true;
            continue;
        }
        // Folding away diacritics drops the combining marks that the
        // decomposition split off; other punctuation is deleted.
        const bool keep = codePoint == U'-' ||
            (category >= QChar::Number_DecimalDigit && category <= QChar::Number_Other) ||
            (category >= QChar::Letter_Uppercase && category <= QChar::Letter_Other);
        if (!keep)
            continue;
        if (pendingSpace) {
            slug += QLatin1Char('-');
            pendingSpace = false;
        }
        slug += QStringView(decomposed).mid(first, units);
    }
    if (pendingSpace)
        slug += QLatin1Char('-');
    qsizetype begin = 0;
    qsizetype end = slug.size();
    while (begin < end && slug[begin] == u'-')
        ++begin;
    while (end > begin && slug[end - 1] == u'-')
        --end;
    return slug.mid(begin, end - begin).normalized(QString::NormalizationForm_C);
}

QString MarkdownParserService::escapeAndAutolink(const QString &text)
{
    QString out;
    out.reserve(text.size() + 16);
    appendAutolinked(out, text);
    return out;
}

QString MarkdownParserService::escapeHTML(const QString &text)
{
    QString out;
    out.reserve(text.size() + 16);
    appendEscaped(out, text);
    return out;
}

// ---- e-mail and standalone pages --------------------------------------------

namespace {

// Inside a double-quoted style attribute an entity would also decode to a
// quote, so "&" is refused there as well.
bool isSafeInStyleAttribute(const QString &fontName)
{
    return CssText::isSafeFontName(fontName) && !fontName.contains(QLatin1Char('&'));
}

QString safeFont(const QString &fontName, const QString &builtIn)
{
    return isSafeInStyleAttribute(fontName) ? fontName : builtIn;
}

// Whole pixels, the fraction dropped (toward zero).
QString emailFontSize(double size)
{
    if (std::isnan(size))
        size = Theme::light().typography.baseFontSize;
    const double whole = std::trunc(size);
    // 2^63 is the first double past the largest 64-bit integer.
    if (whole >= 9223372036854775808.0)
        return QString::number(std::numeric_limits<qint64>::max());
    if (whole < -9223372036854775808.0)
        return QString::number(std::numeric_limits<qint64>::min());
    return QString::number(static_cast<qint64>(whole));
}

struct TagStyle
{
    QString tag;
    QString style;
};

std::vector<TagStyle> emailTagStyles(const QString &mono)
{
    return {
        {QStringLiteral("h1"),
         QStringLiteral(
             "color:#111111;font-size:2em;font-weight:600;margin-top:1.5em;margin-bottom:0.5em;border-bottom:1px solid #F0F0F0;padding-bottom:0.3em")},
        {QStringLiteral("h2"),
         QStringLiteral(
             "color:#111111;font-size:1.5em;font-weight:600;margin-top:1.5em;margin-bottom:0.5em;border-bottom:1px solid #F0F0F0;padding-bottom:0.3em")},
        {QStringLiteral("h3"),
         QStringLiteral(
             "color:#111111;font-size:1.25em;font-weight:600;margin-top:1.5em;margin-bottom:0.5em")},
        {QStringLiteral("h4"),
         QStringLiteral(
             "color:#111111;font-size:1.1em;font-weight:600;margin-top:1.5em;margin-bottom:0.5em")},
        {QStringLiteral("h5"),
         QStringLiteral(
             "color:#111111;font-size:1em;font-weight:600;margin-top:1.5em;margin-bottom:0.5em")},
        {QStringLiteral("h6"),
         QStringLiteral(
             "color:#111111;font-size:0.9em;font-weight:600;margin-top:1.5em;margin-bottom:0.5em")},
        {QStringLiteral("p"), QStringLiteral("margin:1em 0")},
        {QStringLiteral("a"), QStringLiteral("color:#007AFF;text-decoration:none")},
        {QStringLiteral("code"),
         QStringLiteral("font-family:'") + mono +
             QStringLiteral(
                 "', 'SF Mono', Menlo, Consolas, monospace;background-color:#F0F0F0;color:#D63384;padding:2px 6px;border-radius:4px;font-size:0.9em")},
        {QStringLiteral("pre"),
         QStringLiteral(
             "background-color:#F0F0F0;padding:16px;border-radius:8px;overflow-x:auto;margin:1em 0")},
        {QStringLiteral("blockquote"),
         QStringLiteral(
             "border-left:4px solid #007AFF;color:#555555;margin:1em 0;padding:0.5em 1em")},
        {QStringLiteral("table"),
         QStringLiteral("border-collapse:collapse;width:100%;margin:1em 0")},
        {QStringLiteral("th"),
         QStringLiteral(
             "border:1px solid #E0E0E0;padding:8px 12px;text-align:left;font-weight:600;background-color:#F8F8F8")},
        {QStringLiteral("td"),
         QStringLiteral("border:1px solid #E0E0E0;padding:8px 12px;text-align:left")},
        {QStringLiteral("img"),
         QStringLiteral(
             "max-width:100%;height:auto;border-radius:4px;display:block;margin:12px 0")},
        {QStringLiteral("hr"),
         QStringLiteral("border:none;border-top:1px solid #E0E0E0;margin:2em 0")},
        {QStringLiteral("ul"), QStringLiteral("padding-left:2em")},
        {QStringLiteral("ol"), QStringLiteral("padding-left:2em")},
        {QStringLiteral("li"), QStringLiteral("margin:0.25em 0")},
    };
}

// One tag read the way a browser reads it: the name runs to white space, "/"
// or ">", attribute values in quotes may hold ">" or "<", and the tag ends at
// the first ">" outside a quoted value.
struct HtmlTag
{
    qsizetype nameEnd = 0; // one past the name
    qsizetype end = -1; // the closing ">"; -1 when the text ends first
    // The first attribute named style: `value` set (value range) only when it
    // is written exactly style="..."; `otherStyle` when written otherwise.
    qsizetype styleValueStart = -1;
    qsizetype styleValueEnd = -1;
    bool otherStyle = false;
};

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Reads the tag whose name starts at `nameStart`. Every character is looked
// at once, so reading all the tags of a page costs one pass over it.
HtmlTag readTag(QStringView html, qsizetype nameStart)
{
    const qsizetype size = html.size();
    HtmlTag tag;
    qsizetype i = nameStart;
    while (i < size && !html[i].isSpace() && html[i] != u'/' && html[i] != u'>')
        ++i;
    tag.nameEnd = i;
    bool styleSeen = false;
    while (true) {
        while (i < size && (html[i].isSpace() || html[i] == u'/'))
            ++i;
        if (i >= size)
            return tag;
        if (html[i] == u'>') {
            tag.end = i;
            return tag;
        }
        const qsizetype nameBegin = i;
        if (html[i] == u'=')
            ++i; // a leading "=" belongs to the attribute's name
        while (i < size && !html[i].isSpace() && html[i] != u'/' && html[i] != u'>' &&
               html[i] != u'=')
            ++i;
        const QStringView attribute = html.mid(nameBegin, i - nameBegin);
        qsizetype j = i;
        while (j < size && html[j].isSpace())
            ++j;
        if (j >= size || html[j] != u'=')
            continue; // an attribute without value
        const qsizetype equals = j++;
        while (j < size && html[j].isSpace())
            ++j;
        qsizetype valueStart = j;
        qsizetype valueEnd = j;
        bool doubleQuoted = false;
        if (j < size && (html[j] == u'"' || html[j] == u'\'')) {
            const qsizetype close = html.indexOf(html[j], j + 1);
            if (close < 0)
                return tag; // the value runs to the end of the text
            doubleQuoted = html[j] == u'"';
            valueStart = j + 1;
            valueEnd = close;
            i = close + 1;
        } else {
            while (j < size && !html[j].isSpace() && html[j] != u'>')
                ++j;
            valueEnd = j;
            i = j;
        }
        if (styleSeen || attribute.compare(u"style", Qt::CaseInsensitive) != 0)
            continue;
        styleSeen = true;
        if (attribute == u"style" && equals == nameBegin + 5 && doubleQuoted &&
            valueStart == equals + 2) {
            tag.styleValueStart = valueStart;
            tag.styleValueEnd = valueEnd;
        } else {
            tag.otherStyle = true;
        }
    }
}

} // namespace

QString MarkdownParserService::inlineEmailStyles(const QString &html, const QString &monoFontFamily)
{
    const QString mono = safeFont(monoFontFamily, Theme::light().typography.monoFontFamily);
    const std::vector<TagStyle> rows = emailTagStyles(mono);
    const QStringView text(html);
    const qsizetype size = text.size();
    QString out;
    qsizetype copied = 0;
    qsizetype from = 0;
    while (true) {
        const qsizetype open = text.indexOf(u'<', from);
        if (open < 0 || open + 1 >= size)
            break;
        const bool closing = text[open + 1] == u'/';
        const qsizetype nameStart = open + (closing ? 2 : 1);
        if (nameStart >= size || !isAsciiLetter(text[nameStart])) {
            from = open + 1;
            continue;
        }
        const HtmlTag tag = readTag(text, nameStart);
        // A tag the text ends inside of is no tag to a browser, nor is
        // anything after it: the rest stays as it is.
        if (tag.end < 0)
            break;
        from = tag.end + 1;
        if (closing)
            continue;
        const QChar afterName = text[tag.nameEnd];
        if (!afterName.isSpace() && afterName != u'>')
            continue;
        const QStringView name = text.mid(nameStart, tag.nameEnd - nameStart);
        const TagStyle *row = nullptr;
        for (const TagStyle &candidate : rows) {
            if (name.compare(candidate.tag, Qt::CaseInsensitive) == 0) {
                row = &candidate;
                break;
            }
        }
        // A style attribute written otherwise (single quotes, no quotes,
        // capitals) cannot be extended, and a second one would be ignored or
        // would hide the note's own: such a tag keeps no added style.
        if (!row || tag.otherStyle)
            continue;
        if (out.isEmpty())
            out.reserve(size + size / 2);
        if (afterName == u'>') {
            out += text.mid(copied, tag.nameEnd - copied);
            out += QStringLiteral(" style=\"") + row->style + QLatin1Char('"');
            copied = tag.nameEnd;
        } else if (tag.styleValueStart < 0) {
            out += text.mid(copied, tag.nameEnd + 1 - copied);
            out += QStringLiteral("style=\"") + row->style + QStringLiteral("\" ");
            copied = tag.nameEnd + 1;
        } else {
            out += text.mid(copied, tag.styleValueEnd - copied);
            if (tag.styleValueEnd == tag.styleValueStart || text[tag.styleValueEnd - 1] != u';')
                out += QLatin1Char(';');
            out += row->style;
            copied = tag.styleValueEnd;
        }
    }
    if (copied > 0)
        out += text.mid(copied);
    return resetPreCodeStyles(copied > 0 ? out : html);
}

// The same as replacing every match of (<pre[^>]*>\s*<code) style="[^"]*"
// from the last to the first, in one pass: the ">" and the quote that end a
// match are looked for once and reused by every later "<pre" before them,
// and once either is missing no later match can succeed.
QString MarkdownParserService::resetPreCodeStyles(const QString &html)
{
    static const QStringView reset =
        u" style=\"background:none;padding:0;color:#1A1A1A;font-size:0.9em\"";
    const QStringView text(html);
    const qsizetype size = text.size();
    QString out;
    qsizetype copied = 0;
    qsizetype from = 0;
    qsizetype knownClose = -1; // the first ">" at or after knownCloseFrom
    qsizetype knownCloseFrom = size + 1;
    qsizetype knownQuote = -1; // the first '"' at or after knownQuoteFrom
    qsizetype knownQuoteFrom = size + 1;
    while (true) {
        const qsizetype pre = text.indexOf(u"<pre", from);
        if (pre < 0)
            break;
        from = pre + 1;
        const qsizetype afterPre = pre + 4;
        if (!(afterPre >= knownCloseFrom && afterPre <= knownClose)) {
            knownClose = text.indexOf(u'>', afterPre);
            knownCloseFrom = afterPre;
        }
        if (knownClose < 0)
            break;
        qsizetype i = knownClose + 1;
        while (i < size && text[i].isSpace())
            ++i;
        if (text.mid(i, 5) != u"<code")
            continue;
        const qsizetype codeEnd = i + 5;
        if (text.mid(codeEnd, 8) != u" style=\"")
            continue;
        const qsizetype valueStart = codeEnd + 8;
        if (!(valueStart >= knownQuoteFrom && valueStart <= knownQuote)) {
            knownQuote = text.indexOf(u'"', valueStart);
            knownQuoteFrom = valueStart;
        }
        if (knownQuote < 0)
            break;
        if (out.isEmpty())
            out.reserve(size + 64);
        out += text.mid(copied, codeEnd - copied);
        out += reset;
        copied = knownQuote + 1;
        from = copied;
    }
    if (copied == 0)
        return html;
    out += text.mid(copied);
    return out;
}

QString MarkdownParserService::emailDocument(const QString &title, const QString &bodyHTML,
                                             const Theme::ThemeTypography &typography)
{
    const Theme::ThemeTypography &builtIn = Theme::light().typography;
    const QString fontStack =
        QLatin1Char('\'') + safeFont(typography.fontFamily, builtIn.fontFamily) +
        QStringLiteral(
            "', -apple-system, BlinkMacSystemFont, 'Segoe UI', Helvetica, Arial, sans-serif");
    const QStringList lines{
        QStringLiteral("<!DOCTYPE html>"),
        QStringLiteral("<html>"),
        QStringLiteral("<head>"),
        QStringLiteral("    <meta charset=\"utf-8\">"),
        QStringLiteral(
            "    <meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"),
        QStringLiteral("    <title>") + escapeHTML(title) + QStringLiteral("</title>"),
        QStringLiteral("</head>"),
        QStringLiteral("<body style=\"margin:0;padding:0;background-color:#f5f5f5;font-family:") +
            fontStack + QStringLiteral(";font-size:") + emailFontSize(typography.baseFontSize) +
            QStringLiteral("px;line-height:") + CssText::lineHeight(typography.lineHeight) +
            QStringLiteral(";color:#1A1A1A;\">"),
        QStringLiteral(
            "    <div style=\"max-width:680px;margin:0 auto;padding:32px 24px;background-color:#ffffff;\">"),
        QStringLiteral("        ") + inlineEmailStyles(bodyHTML, typography.monoFontFamily),
        QStringLiteral("    </div>"),
        QStringLiteral("</body>"),
        QStringLiteral("</html>"),
    };
    return lines.join(QLatin1Char('\n'));
}

QString MarkdownParserService::standaloneDocument(const QString &title, const QString &css,
                                                  const QString &bodyHTML)
{
    const QStringList lines{
        QStringLiteral("<!DOCTYPE html>"),
        QStringLiteral("<html lang=\"en\">"),
        QStringLiteral("<head>"),
        QStringLiteral("    <meta charset=\"utf-8\">"),
        QStringLiteral(
            "    <meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"),
        QStringLiteral("    <title>") + escapeHTML(title) + QStringLiteral("</title>"),
        QStringLiteral("    <style>") + css + QStringLiteral("</style>"),
        QStringLiteral("    <style>"),
        QStringLiteral("        body { max-width: 800px; margin: 0 auto; padding: 40px 20px; }"),
        QStringLiteral("        @media (max-width: 600px) { body { padding: 20px 16px; } }"),
        QStringLiteral("        html { scroll-behavior: smooth; }"),
        QStringLiteral("    </style>"),
        QStringLiteral("</head>"),
        QStringLiteral("<body>"),
        QStringLiteral("    ") + bodyHTML,
        QStringLiteral("    <script>"),
        QStringLiteral("        document.addEventListener('click', function(e) {"),
        QStringLiteral("            var link = e.target.closest('a[href^=\"#\"]');"),
        QStringLiteral("            if (!link) return;"),
        QStringLiteral(
            "            var id = decodeURIComponent(link.getAttribute('href').substring(1));"),
        QStringLiteral("            var target = document.getElementById(id);"),
        QStringLiteral("            if (target) {"),
        QStringLiteral("                e.preventDefault();"),
        QStringLiteral("                target.scrollIntoView({ behavior: 'smooth' });"),
        QStringLiteral("            }"),
        QStringLiteral("        });"),
        QStringLiteral("    </script>"),
        QStringLiteral("</body>"),
        QStringLiteral("</html>"),
    };
    return lines.join(QLatin1Char('\n'));
}
