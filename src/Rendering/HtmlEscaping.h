#pragma once

#include <QString>

#include <string>
#include <string_view>

// Escaping and linking of text in HTML, on UTF-8 (what the renderer writes)
// and on QString (for page titles and plain text). Both encodings share the
// UTF-8 code, so an address is linked the same way everywhere.
namespace HtmlEscaping {

// Appends the text with "&", "<", ">" and the double quote as entities.
void escapeUtf8(std::string &out, std::string_view text);

// Attribute values that must stay as written (an image's source is read back
// by the image passes, ampersands included) still may not end the attribute
// or open a tag.
void attributeSafeUtf8(std::string &out, std::string_view text);

// Escapes the text and links bare http:// and https:// addresses, leaving
// trailing sentence punctuation and unbalanced closing parentheses outside.
void autolinkedUtf8(std::string &out, std::string_view text);

// As autolinkedUtf8 on the text after smart punctuation, with each address
// taken from the text as written (so "--" or a quote in an address stays as
// typed). Falls back to autolinkedUtf8 when the two do not line up.
void autolinkedAsWrittenUtf8(std::string &out, std::string_view converted,
                             std::string_view written);

QString escapeHTML(QStringView text);
QString escapeAndAutolink(QStringView text);

} // namespace HtmlEscaping
