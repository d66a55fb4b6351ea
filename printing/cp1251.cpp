// Windows-1251 by table: the upper half of the code page, and the reverse table sorted at
// compile time for the way back.
#include "printing/cp1251.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace tarvel {

namespace {

// Bytes 0x80 to 0xFF. 0x98 is undefined in Windows-1251 and stands for U+0098 so that every
// byte survives a trip through the window.
constexpr std::array<char16_t, 128> kUpperHalf = {
    u'\u0402', u'\u0403', u'\u201A', u'\u0453', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u20AC', u'\u2030', u'\u0409', u'\u2039', u'\u040A', u'\u040C', u'\u040B', u'\u040F',
    u'\u0452', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u0098', u'\u2122', u'\u0459', u'\u203A', u'\u045A', u'\u045C', u'\u045B', u'\u045F',
    u'\u00A0', u'\u040E', u'\u045E', u'\u0408', u'\u00A4', u'\u0490', u'\u00A6', u'\u00A7',
    u'\u0401', u'\u00A9', u'\u0404', u'\u00AB', u'\u00AC', u'\u00AD', u'\u00AE', u'\u0407',
    u'\u00B0', u'\u00B1', u'\u0406', u'\u0456', u'\u0491', u'\u00B5', u'\u00B6', u'\u00B7',
    u'\u0451', u'\u2116', u'\u0454', u'\u00BB', u'\u0458', u'\u0405', u'\u0455', u'\u0457',
    u'\u0410', u'\u0411', u'\u0412', u'\u0413', u'\u0414', u'\u0415', u'\u0416', u'\u0417',
    u'\u0418', u'\u0419', u'\u041A', u'\u041B', u'\u041C', u'\u041D', u'\u041E', u'\u041F',
    u'\u0420', u'\u0421', u'\u0422', u'\u0423', u'\u0424', u'\u0425', u'\u0426', u'\u0427',
    u'\u0428', u'\u0429', u'\u042A', u'\u042B', u'\u042C', u'\u042D', u'\u042E', u'\u042F',
    u'\u0430', u'\u0431', u'\u0432', u'\u0433', u'\u0434', u'\u0435', u'\u0436', u'\u0437',
    u'\u0438', u'\u0439', u'\u043A', u'\u043B', u'\u043C', u'\u043D', u'\u043E', u'\u043F',
    u'\u0440', u'\u0441', u'\u0442', u'\u0443', u'\u0444', u'\u0445', u'\u0446', u'\u0447',
    u'\u0448', u'\u0449', u'\u044A', u'\u044B', u'\u044C', u'\u044D', u'\u044E', u'\u044F',
};

using ReverseEntry = std::pair<char16_t, std::uint8_t>;

constexpr std::array<ReverseEntry, 128> makeReverseTable() {
    std::array<ReverseEntry, 128> table{};
    for (std::size_t i = 0; i < kUpperHalf.size(); ++i)
        table[i] = {kUpperHalf[i], static_cast<std::uint8_t>(0x80 + i)};
    std::sort(table.begin(), table.end());
    return table;
}

constexpr std::array<ReverseEntry, 128> kReverse = makeReverseTable();

constexpr char kMissing = '?';

char encodeOne(char16_t unit) {
    return cp1251ByteOf(unit).value_or(kMissing);
}

bool isHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

std::optional<char> cp1251ByteOf(char16_t unit) {
    if (unit < 0x80) return static_cast<char>(unit);
    const auto found =
        std::lower_bound(kReverse.begin(), kReverse.end(), unit,
                         [](const ReverseEntry &e, char16_t u) { return e.first < u; });
    if (found == kReverse.end() || found->first != unit) return std::nullopt;
    return static_cast<char>(found->second);
}

std::string unicodeToCp1251(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // A character beyond the Basic Multilingual Plane is one character, so one '?'. Lone
        // surrogates, malformed as they are, fall through to encodeOne and become '?' too.
        if (isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            bytes.push_back(kMissing);
            ++i;
            continue;
        }
        bytes.push_back(encodeOne(unit));
    }
    return bytes;
}

std::u16string cp1251ToUnicode(std::string_view bytes) {
    std::u16string text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<std::uint8_t>(c);
        text.push_back(byte < 0x80 ? static_cast<char16_t>(byte) : kUpperHalf[byte - 0x80]);
    }
    return text;
}

} // namespace tarvel
