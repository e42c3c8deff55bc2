#pragma once

#include <string_view>

namespace SmartPunctuation {

// Whether smart punctuation could change a web address in this text: one
// holding "--" or "...", or one followed by a straight quote (which would
// turn curly and join the address). Only then is the text read a second time
// without smart punctuation, to keep the address as written.
bool touchesAddress(std::string_view text);

} // namespace SmartPunctuation
