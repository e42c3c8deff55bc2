#include "Platform/MarkdownParse/SmartPunctuation.h"

namespace {

bool isAddressEnd(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == '<' ||
        c == '>' || c == '"' || c == '\'';
}

} // namespace

bool SmartPunctuation::touchesAddress(std::string_view text)
{
    const size_t size = text.size();
    size_t from = 0;
    while (true) {
        const size_t at = text.find("http", from);
        if (at == std::string_view::npos)
            return false;
        size_t end = at + 4;
        if (end < size && text[end] == 's')
            ++end;
        // A bare "http" not followed by "://" resumes the search just past those four bytes.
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
