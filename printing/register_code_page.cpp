// Recoding of Windows-1251 text into the register's code page for printing.
#include "printing/register_code_page.h"

namespace tarvel {

std::uint8_t kodirowka3(std::uint8_t cp1251Byte) {
    // А-Я and а-п sit 0x40 lower in the register's code page, р-я 0x10 lower, as in code page 866.
    if (cp1251Byte >= 0xC0 && cp1251Byte <= 0xEF)
        return static_cast<std::uint8_t>(cp1251Byte - 0x40);
    if (cp1251Byte >= 0xF0) return static_cast<std::uint8_t>(cp1251Byte - 0x10);
    return cp1251Byte;
}

std::uint8_t fromRegisterCodePage(std::uint8_t registerByte) {
    if (registerByte >= 0x80 && registerByte <= 0xAF)
        return static_cast<std::uint8_t>(registerByte + 0x40);
    if (registerByte >= 0xE0 && registerByte <= 0xEF)
        return static_cast<std::uint8_t>(registerByte + 0x10);
    return registerByte;
}

} // namespace tarvel
