// Code page 866, the Russian console's code page (what cmd's `echo ... > file` writes), read
// into Unicode; and telling a single-byte Cyrillic text in 866 from one in Windows-1251.
#pragma once

#include <string>
#include <string_view>

namespace tarvel {

// Every byte maps to one character: the Cyrillic letters, Ё and ё, the box-drawing and other
// signs of the console's upper half, ASCII below 0x80.
std::u16string cp866ToUnicode(std::string_view bytes);

enum class CyrillicCodePage { Cp1251, Cp866, Unclear };

// Which of the two single-byte code pages a text that is not UTF-8 is in, by where its upper-half
// bytes fall: Russian letters are 0x80-0xAF, 0xE0-0xF1 in 866 and 0xC0-0xFF, 0xA8, 0xB8 in
// Windows-1251. The page under which far fewer bytes are something other than a letter wins; so
// does the page with fewer such bytes when under the other the text would hold a sign the
// register cannot print (866's box drawing, where Windows-1251 has its capitals). Unclear when
// neither holds (a short text of bytes that are letters in both, or none above 0x7F).
CyrillicCodePage cyrillicCodePageOf(std::string_view bytes);

} // namespace tarvel
