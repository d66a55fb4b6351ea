// The program's one Windows-1251 codec: the window converts between its Unicode widgets and the
// single-byte texts of the register's world here and nowhere else.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarvel {

// One byte per character; a surrogate pair is one character. A character that Windows-1251
// cannot write becomes '?', never a control byte. U+0098 comes back as 0x98.
std::string unicodeToCp1251(std::u16string_view text);

// The byte of one UTF-16 unit; none when Windows-1251 cannot write it (a surrogate included).
std::optional<char> cp1251ByteOf(char16_t unit);

// Every byte maps, 0x98 (left undefined by Windows-1251) to U+0098, so every byte value comes
// back unchanged through unicodeToCp1251.
std::u16string cp1251ToUnicode(std::string_view bytes);

} // namespace tarvel
