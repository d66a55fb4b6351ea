// Code page 866 by table, and the count of letters that tells it from Windows-1251.
#include "printing/cp866.h"

#include <array>
#include <cstddef>

namespace tarvel {
namespace {

// Bytes 0xB0 to 0xDF (the box-drawing signs) and 0xF0 to 0xFF; the letters around them follow
// Unicode's own order and need no table.
constexpr std::array<char16_t, 48> kBoxDrawing = {
    u'\u2591', u'\u2592', u'\u2593', u'\u2502', u'\u2524', u'\u2561', u'\u2562', u'\u2556',
    u'\u2555', u'\u2563', u'\u2551', u'\u2557', u'\u255D', u'\u255C', u'\u255B', u'\u2510',
    u'\u2514', u'\u2534', u'\u252C', u'\u251C', u'\u2500', u'\u253C', u'\u255E', u'\u255F',
    u'\u255A', u'\u2554', u'\u2569', u'\u2566', u'\u2560', u'\u2550', u'\u256C', u'\u2567',
    u'\u2568', u'\u2564', u'\u2565', u'\u2559', u'\u2558', u'\u2552', u'\u2553', u'\u256B',
    u'\u256A', u'\u2518', u'\u250C', u'\u2588', u'\u2584', u'\u258C', u'\u2590', u'\u2580',
};
constexpr std::array<char16_t, 16> kLastRow = {
    u'\u0401', u'\u0451', u'\u0404', u'\u0454', u'\u0407', u'\u0457', u'\u040E', u'\u045E',
    u'\u00B0', u'\u2219', u'\u00B7', u'\u221A', u'\u2116', u'\u00A4', u'\u25A0', u'\u00A0',
};

char16_t characterOf(unsigned char byte) {
    if (byte < 0x80) return byte;
    if (byte < 0xB0) return static_cast<char16_t>(u'\u0410' + (byte - 0x80)); // А-п
    if (byte < 0xE0) return kBoxDrawing[byte - 0xB0];
    if (byte < 0xF0) return static_cast<char16_t>(u'\u0440' + (byte - 0xE0)); // р-я
    return kLastRow[byte - 0xF0];
}

bool letterIn866(unsigned char byte) {
    return (byte >= 0x80 && byte <= 0xAF) || (byte >= 0xE0 && byte <= 0xF1);
}

bool letterIn1251(unsigned char byte) {
    return byte >= 0xC0 || byte == 0xA8 || byte == 0xB8;
}

// A sign the register cannot print, so no receipt has it: 866's box drawing (where
// Windows-1251 has its capitals), ∙, √ and ■; Windows-1251's one undefined byte.
bool unprintableIn866(unsigned char byte) {
    return (byte >= 0xB0 && byte <= 0xDF) || byte == 0xF9 || byte == 0xFB || byte == 0xFE;
}

bool unprintableIn1251(unsigned char byte) {
    return byte == 0x98;
}

// The other page must show at least this many more bytes that are no letters, and more than
// twice as many: a Russian text read in the wrong page turns most of its letters into signs,
// while the right page leaves only its few signs (№, «», dashes).
bool clearlyFewer(std::size_t fewer, std::size_t more) {
    return more >= 2 * fewer + 2;
}

} // namespace

std::u16string cp866ToUnicode(std::string_view bytes) {
    std::u16string text;
    text.reserve(bytes.size());
    for (const char c : bytes)
        text += characterOf(static_cast<unsigned char>(c));
    return text;
}

CyrillicCodePage cyrillicCodePageOf(std::string_view bytes) {
    std::size_t oddIn866 = 0;
    std::size_t oddIn1251 = 0;
    bool possible866 = true;
    bool possible1251 = true;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) continue;
        if (!letterIn866(byte)) ++oddIn866;
        if (!letterIn1251(byte)) ++oddIn1251;
        if (unprintableIn866(byte)) possible866 = false;
        if (unprintableIn1251(byte)) possible1251 = false;
    }
    // Only one page gives a receipt the register can print, and its letters agree.
    if (possible1251 && !possible866 && oddIn1251 < oddIn866) return CyrillicCodePage::Cp1251;
    if (possible866 && !possible1251 && oddIn866 < oddIn1251) return CyrillicCodePage::Cp866;
    if (clearlyFewer(oddIn866, oddIn1251)) return CyrillicCodePage::Cp866;
    if (clearlyFewer(oddIn1251, oddIn866)) return CyrillicCodePage::Cp1251;
    return CyrillicCodePage::Unclear;
}

} // namespace tarvel
