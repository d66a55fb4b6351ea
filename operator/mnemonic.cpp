// Alt+letters in captions.
#include "operator/mnemonic.h"

#include <cstdint>

namespace tarvel {
namespace {

// The UTF-8 sequence's length from its lead byte.
std::size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    return 2;
}

// The caller keeps `at + length` within `text`, as nothing here checks it.
char32_t decode(const std::string &text, std::size_t at, std::size_t length) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    switch (length) {
    case 1:
        return byte(0);
    case 2:
        // "П" is D0 9F: 0x10 shifted left by 6 gives 0x400, and the low six bits of 9F add 0x1F,
        // making U+041F.
        return (char32_t(byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    case 3:
        return (char32_t(byte(0) & 0x0F) << 12) | (char32_t(byte(1) & 0x3F) << 6) |
               (byte(2) & 0x3F);
    default:
        return (char32_t(byte(0) & 0x07) << 18) | (char32_t(byte(1) & 0x3F) << 12) |
               (char32_t(byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
    }
}

// Upper case for the letters captions are written in.
char32_t upper(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 0x20;
    if (c >= U'а' && c <= U'я') return c - 0x20;
    // "ё" (U+0451) lies outside а–я and 0x50 above its capital, so the 0x20 shift cannot serve it.
    if (c == U'ё') return U'Ё';
    return c;
}

} // namespace

std::string mnemonicLetter(const std::string &caption) {
    // Writing the bound as `i + 1` keeps an empty caption from wrapping below zero and lets a
    // trailing '&' name no letter.
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] == '&') {
            // Steps over the pair's second '&', so "A&&B&C" yields "C", not "&".
            ++i;
            continue;
        }
        const std::size_t length = sequenceLength(static_cast<unsigned char>(caption[i + 1]));
        return caption.substr(i + 1, length);
    }
    return {};
}

std::string withMnemonic(const std::string &text, const std::string &letter) {
    if (letter.empty()) return text;
    const char32_t wanted = upper(decode(letter, 0, letter.size()));
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = sequenceLength(static_cast<unsigned char>(text[i]));
        // A sequence cut off at the end stops the scan before `decode` would read past the text.
        if (i + length > text.size()) break;
        // "Остановить" with "С" matches at byte 2 and becomes "О&становить".
        if (upper(decode(text, i, length)) == wanted)
            return text.substr(0, i) + "&" + text.substr(i);
        i += length;
    }
    return text;
}

} // namespace tarvel
