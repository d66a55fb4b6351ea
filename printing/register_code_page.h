// The register's own code page: Windows-1251 in the ASCII range, Cyrillic letters where code
// page 866 has them.
#pragma once

#include <cstdint>

namespace tarvel {

// Moves only the Cyrillic letters А-я (0xC0-0xFF); every other byte, Ё and ё included, is sent
// as it is.
std::uint8_t kodirowka3(std::uint8_t cp1251Byte);

} // namespace tarvel
