// UTF-8 decoding and encoding, strict about overlong forms and surrogates.
#include "printing/utf8_text.h"

#include <cstdint>
#include <utility>

#include "printing/cp1251.h"

namespace tarvel {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Above U+FFFF a character takes two units, ten bits in each: U+1F600 less 0x10000 is 0xF600,
// whose high bits 0x3D give 0xD83D and low bits 0x200 give 0xDE00.
void appendUtf16(std::u16string &out, char32_t c) {
    if (c >= 0x10000) {
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
        out += static_cast<char16_t>(c);
    }
}

// Expects a character up to U+10FFFF that is not a surrogate; utf16ToUtf8 replaces lone surrogates
// before calling. U+2116, for example, falls in the three-byte range and is written as E2 84 96.
void appendUtf8(std::string &out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The sequence at `i`: its character and length; a length of 0 when it is not valid.
std::pair<char32_t, std::size_t> decodeOne(std::string_view text, std::size_t i) {
    // Unsigned, because a plain char may be negative from 0x80 up and would then pass for ASCII in
    // the first test below.
    const auto lead = static_cast<std::uint8_t>(text[i]);
    std::size_t length = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    // Each branch keeps the lead byte's payload bits and the smallest character that needs that
    // length. Continuation bytes 0x80-0xBF, the leads 0xC0 and 0xC1 (overlong forms only) and
    // 0xF5-0xFF match no branch and leave the length 0.
    if (lead < 0x80) {
        length = 1, c = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, c = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, c = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, c = lead & 0x07, minimum = 0x10000;
    }
    // A sequence cut off by the end of the text is refused here, which keeps the loop from reading
    // past the end.
    bool valid = length > 0 && i + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
        const auto next = static_cast<std::uint8_t>(text[i + k]);
        if ((next & 0xC0) != 0x80) valid = false;
        c = (c << 6) | (next & 0x3F);
    }
    // Well-formed bits can still spell a forbidden value: E0 80 80 gives 0, below the three-byte
    // minimum 0x800; ED A0 80 gives the surrogate 0xD800; F4 90 80 80 gives 0x110000.
    if (valid && (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) valid = false;
    return {c, valid ? length : 0};
}

} // namespace

std::u16string utf8ToUtf16(std::string_view text) {
    std::u16string out;
    // Enough for any input: no sequence yields more UTF-16 units than it has bytes, and a bad byte
    // yields one.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto [c, length] = decodeOne(text, i);
        // Only one byte is passed over, so decoding picks up at the very next one: E2 41 gives
        // U+FFFD and then "A", and the cut-off E2 84 gives two U+FFFD.
        if (length == 0) {
            out += static_cast<char16_t>(kReplacement);
            ++i;
            continue;
        }
        appendUtf16(out, c);
        i += length;
    }
    return out;
}

// Shares decodeOne with utf8ToUtf16, so it reports exactly the first place where that function
// would put a replacement. A U+FFFD properly encoded in the text (EF BF BD) is valid and is not
// reported.
std::optional<std::size_t> invalidUtf8At(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = decodeOne(text, i).second;
        if (length == 0) return i;
        i += length;
    }
    return std::nullopt;
}

std::string utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // Reached by a high surrogate with no low one after it and by a low one with no high
            // one before it; swapped halves therefore become two U+FFFD.
            c = kReplacement;
        }
        appendUtf8(out, c);
    }
    return out;
}

std::string utf8ToCp1251(std::string_view text) {
    return unicodeToCp1251(utf8ToUtf16(text));
}

std::string cp1251ToUtf8(std::string_view bytes) {
    return utf16ToUtf8(cp1251ToUnicode(bytes));
}

} // namespace tarvel
