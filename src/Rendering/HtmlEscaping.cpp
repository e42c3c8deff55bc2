/*
 * Escapes text for HTML and turns bare web addresses into links, working on UTF-8 bytes. The
 * QString entry points either convert to UTF-8 and back or escape directly. autolinkedUtf8
 * repeatedly finds an address with findAddressUtf8 and trims it with trimmedAddressEndUtf8. It
 * escapes the text between addresses and writes each link through linkUtf8.
 * autolinkedAsWrittenUtf8 searches the text as written instead, and uses the offset map from
 * alignWrittenUtf8 to take everything outside the addresses from the converted text.
 */
#include "Rendering/HtmlEscaping.h"

#include <QByteArray>
#include <QChar>

#include <algorithm>
#include <vector>

namespace {

using HtmlEscaping::escapeUtf8;

// Byte lookup table built at compile time, so escapeUtf8 makes one check per byte. Bytes 0x80 and
// above never escape, so UTF-8 sequences pass through whole.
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

// Where a web address starting at `from` ends: at white space (Unicode's,
// as QChar::isSpace reads it), an angle bracket, a double quote or an
// apostrophe.
size_t addressStop(std::string_view text, size_t from)
{
    const size_t size = text.size();
    size_t i = from;
    while (i < size) {
        // ASCII stops are tested directly. Other bytes are decoded to a code point so Unicode
        // white space also ends the address.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c == '<' || c == '>' || c == '"' || c == '\'' || QChar::isSpace(char32_t(c)))
                return i;
            ++i;
            continue;
        }
        // A continuation or invalid lead byte (0x80 to 0xBF) is stepped over as one byte with no
        // space test.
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
        // A sequence cut off by the end of the text is decoded from the bytes that remain, so
        // reads never pass size.
        if (i + length > size)
            length = size - i;
        for (size_t k = 1; k < length; ++k)
            codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        // For example, U+00A0 (C2 A0) is white space to QChar and ends the address.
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
        // No word boundary is required before "http", just as in the pattern.
        const size_t at = text.find("http", from);
        if (at == std::string_view::npos)
            return false;
        size_t scheme = at + 4;
        if (scheme < size && text[scheme] == 's')
            ++scheme;
        if (text.substr(scheme, 3) == "://") {
            const size_t stop = addressStop(text, scheme + 3);
            // At least one character must follow "://". Otherwise the search resumes one byte past
            // this "http".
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
    // Parentheses are counted over the whole address, not only its tail.
    auto closing = std::count(address.begin(), address.end(), ')');
    while (end > start && text[end - 1] == ')' && opening < closing) {
        --end;
        --closing;
    }
    return end;
}

void linkUtf8(std::string &out, std::string_view address)
{
    // The same escaped address is written as both the href and the link text.
    out += "<a href=\"";
    escapeUtf8(out, address);
    out += "\">";
    escapeUtf8(out, address);
    out += "</a>";
}

// Maps each byte offset of the text as written onto the same place in the
// text after smart punctuation, or -1 inside a replaced group ("--", "...").
// Empty when the two do not line up.
std::vector<ptrdiff_t> alignWrittenUtf8(std::string_view written, std::string_view converted)
{
    static constexpr std::string_view leftDouble = "\u201C", rightDouble = "\u201D",
                                      leftSingle = "\u2018", rightSingle = "\u2019",
                                      ellipsis = "\u2026", enDash = "\u2013", emDash = "\u2014";
    // One more entry than written bytes, so the end offset is mapped too.
    std::vector<ptrdiff_t> map(written.size() + 1, -1);
    size_t i = 0;
    size_t j = 0;
    while (i < written.size() && j < converted.size()) {
        const char w = written[i];
        const std::string_view rest = converted.substr(j);
        // Only the first byte of a group gets an offset. Bytes inside a replaced group keep -1.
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
            // Any other difference means the two texts cannot be aligned.
            return {};
        }
    }
    // Both texts must be used up exactly, or the map is discarded.
    if (i != written.size() || j != converted.size())
        return {};
    map[i] = ptrdiff_t(j);
    return map;
}

} // namespace

namespace HtmlEscaping {

void escapeUtf8(std::string &out, std::string_view text)
{
    const char *data = text.data();
    const size_t size = text.size();
    size_t plain = 0;
    for (size_t i = 0; i < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(data[i]);
        if (!kEscape.escape[c])
            continue;
        // Copies the run of plain bytes before each escaped one in a single append.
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

// Byte by byte, and "&" is kept as written.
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

void autolinkedUtf8(std::string &out, std::string_view text)
{
    // position is where the unwritten text starts. The trimmed punctuation after an address is
    // written outside its link.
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

// Builds into a separate string, so a fallback partway through leaves out without a partial
// result.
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
        // When an address boundary falls inside a replaced group, the whole converted text is
        // linked the plain way instead.
        if (at(start) < 0 || at(addressEnd) < 0 || at(end) < 0) {
            autolinkedUtf8(out, converted);
            return;
        }
        // Surrounding text comes from the converted text, while the address comes from the text as
        // written.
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

// Works on QString directly, escaping the same four characters as escapeUtf8.
QString escapeHTML(QStringView text)
{
    QString out;
    out.reserve(text.size() + 16);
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
    return out;
}

QString escapeAndAutolink(QStringView text)
{
    // Converted to UTF-8 so linking shares the UTF-8 code.
    const QByteArray utf8 = text.toUtf8();
    std::string html;
    autolinkedUtf8(html, std::string_view(utf8.constData(), size_t(utf8.size())));
    return QString::fromUtf8(html.data(), qsizetype(html.size()));
}

} // namespace HtmlEscaping
