// The number in a port name of the form COMn, as every platform's name resolution reads it, and
// the Latin form of a COMn typed with Cyrillic letters that look the same.
#pragma once

#include <cctype>
#include <optional>
#include <string>

namespace tarvel {

// "COM7" (any case) -> 7; "COM10:" (as mode.com writes it) -> 10; anything else -> nothing.
inline std::optional<int> comNumber(std::string name) {
    if (!name.empty() && name.back() == ':') name.pop_back();
    if (name.size() < 4 || name.size() > 6) return std::nullopt;
    for (int i = 0; i < 3; ++i)
        if (std::toupper(static_cast<unsigned char>(name[i])) != "COM"[i]) return std::nullopt;
    int n = 0;
    for (std::size_t i = 3; i < name.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return std::nullopt;
        n = n * 10 + (name[i] - '0');
    }
    return n >= 1 ? std::optional<int>(n) : std::nullopt;
}

// A port name (UTF-8) whose C, O or M is the Cyrillic letter of the same look (С, О, М, either
// case), as a Russian keyboard layout types it: the name in Latin letters ("COM3"), when that is
// a COMn; nothing for any other name, and for a name already all Latin.
inline std::optional<std::string> latinComName(const std::string &name) {
    // Each Cyrillic look-alike in UTF-8, with the Latin letter it is taken for.
    static constexpr struct {
        const char *cyrillic;
        char latin;
    } kLookAlikes[] = {{"\xD0\xA1", 'C'}, {"\xD1\x81", 'c'}, {"\xD0\x9E", 'O'},
                       {"\xD0\xBE", 'o'}, {"\xD0\x9C", 'M'}, {"\xD0\xBC", 'm'}};
    std::string latin;
    bool replaced = false;
    for (std::size_t i = 0; i < name.size();) {
        bool matched = false;
        for (const auto &l : kLookAlikes) {
            if (name.compare(i, 2, l.cyrillic) == 0) {
                latin += l.latin;
                i += 2;
                replaced = matched = true;
                break;
            }
        }
        if (!matched) latin += name[i++];
    }
    if (!replaced || !comNumber(latin)) return std::nullopt;
    if (latin.back() == ':') latin.pop_back();
    for (std::size_t i = 0; i < 3; ++i)
        latin[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(latin[i])));
    return latin;
}

} // namespace tarvel
