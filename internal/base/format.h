// Text forms shared by log lines and error texts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::base {

// "%q": double-quoted with escapes, as Go's strconv.Quote writes it: \" \\ \a \b \f \n \r
// \t \v, \xNN for other control bytes, DEL and invalid UTF-8 bytes, \uNNNN for
// non-printable characters; printable UTF-8 is kept as is.
std::string Quote(std::string_view s);

// "%v" of a list of strings: the items in square brackets separated by single blanks.
std::string FormatList(const std::vector<std::string>& items);

// Decodes one UTF-8 sequence at the start of `s`. Returns its length in bytes and stores
// the code point, or returns 0 when the bytes there are not valid UTF-8 (or `s` is empty).
size_t DecodeUtf8(std::string_view s, char32_t& out);

// Appends the UTF-8 encoding of `c`.
void AppendUtf8(std::string& out, char32_t c);

}  // namespace tarnwick::base
