// The register's own code page: Windows-1251 in the ASCII range, Cyrillic letters where code
// page 866 has them.
#pragma once

#include <cstdint>

namespace tarvel {

// Moves only the Cyrillic letters А-я (0xC0-0xFF); every other byte, Ё and ё included, is sent
// as it is.
std::uint8_t kodirowka3(std::uint8_t cp1251Byte);

// The other way, for reading a sent frame back: the register's Cyrillic letters to
// Windows-1251. Undoes kodirowka3 for every letter А-я; a byte the register's code page shares
// with Windows-1251 (0x80-0xAF and 0xE0-0xEF excepted) is kept.
std::uint8_t fromRegisterCodePage(std::uint8_t registerByte);

} // namespace tarvel
