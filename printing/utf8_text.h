// UTF-8, the terminal's and the log's encoding, to and from the UTF-16 the Windows-1251 codec
// works on.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tarvel {

// A byte that does not start or continue a valid sequence becomes U+FFFD.
std::u16string utf8ToUtf16(std::string_view text);
// Where the first byte stands that does not start or continue a valid sequence; none when the
// whole text is valid UTF-8.
std::optional<std::size_t> invalidUtf8At(std::string_view text);

// A lone surrogate becomes U+FFFD.
std::string utf16ToUtf8(std::u16string_view text);

// Terminal text as the register's single-byte text, and back.
std::string utf8ToCp1251(std::string_view text);
std::string cp1251ToUtf8(std::string_view bytes);

} // namespace tarvel
