// The words a refusal uses for a character the operator cannot see or the register prints as
// something else: control characters by name, and the signs and letters of Windows-1251's
// 0x80–0xBF, which the register's code page places elsewhere, with a plain form to write instead.
#pragma once

#include <optional>
#include <string_view>

namespace tarvel {

// "табуляция", "символ конца текста"…: a C0 control, DEL or a C1 control; none for any other.
std::optional<std::string_view> controlCharacterName(char32_t c);

// A character whose Windows-1251 byte lies in 0x80–0xBF: the register prints that byte as
// another sign (it places Cyrillic as code page 866 does, and kodirowka3 moves only А–я).
struct LookalikeCharacter {
    std::string_view name;  // "буква Ё", "знак номера"
    std::string_view plain; // what to write instead ("Е", "N"); empty when nothing fits
    bool visible = true;    // false: shown by its name alone (a no-break space, a soft hyphen)
};
std::optional<LookalikeCharacter> registerLookalike(char32_t c);

} // namespace tarvel
