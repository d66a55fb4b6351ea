// Control characters escaped for terminals and logs.
#include "platform/shown_text.h"

#include <cstdint>

namespace tarvel::platform {

namespace {

// Writes exactly `digits` hex digits, highest first, keeping leading zeros: 0x1B with two digits
// takes shift 4 for "1", then shift 0 for "b".
void appendHex(std::string &out, const char *prefix, unsigned value, int digits) {
    static const char kDigits[] = "0123456789abcdef";
    out += prefix;
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out += kDigits[(value >> shift) & 0xF];
}

// The length of the well-formed UTF-8 sequence at the start of `text`, or 0.
std::size_t sequenceLength(std::string_view text, char32_t &code) {
    // Plain char may be signed, so bytes are compared as unsigned values. `text` must not be
    // empty, which the loop in escapeControls ensures.
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(0);
    std::size_t length;
    char32_t least;
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII;
    // continuation bytes 0x80 to 0xBF cannot lead either.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused here, before the loop would read past
    // it.
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: 0xC2 0x9B gives (0x02 << 6) | 0x1B = 0x9B.
        code = (code << 6) | (byte(i) & 0x3F);
    }
    // The lead byte alone does not rule out overlong forms, surrogates or values past U+10FFFF:
    // 0xE0 0x80 0x80 gets this far with code 0, below its least 0x800.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

} // namespace

std::string escapeControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const auto lead = static_cast<std::uint8_t>(text.front());
        if (lead < 0x80) {
            if (lead == '\n')
                out += "\\n";
            else if (lead == '\r')
                out += "\\r";
            else if (lead == '\t')
                out += "\\t";
            else if (lead < 0x20 || lead == 0x7F)
                appendHex(out, "\\x", lead, 2);
            else
                out += static_cast<char>(lead);
            text.remove_prefix(1);
            continue;
        }
        char32_t code = 0;
        const std::size_t length = sequenceLength(text, code);
        if (length == 0) {
            // Only the lead byte is consumed, so decoding resumes at the very next one: 0xE2 0x82
            // followed by "A" comes out as "\xe2\x82A".
            appendHex(out, "\\x", lead, 2);
            text.remove_prefix(1);
        } else {
            if (code >= 0x80 && code <= 0x9F)
                appendHex(out, "\\u", static_cast<unsigned>(code), 4);
            else
                out.append(text.substr(0, length));
            text.remove_prefix(length);
        }
    }
    return out;
}

} // namespace tarvel::platform
