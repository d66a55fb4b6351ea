// Converting and checking the text of a print job.
#include "printing/print_text.h"

#include <algorithm>
#include <cstdio>

#include "printing/character_names.h"
#include "printing/cp1251.h"
#include "printing/utf8_text.h"

namespace tarvel {
namespace {

// C0 controls, DEL and the C1 controls: the register would take them as commands or print
// nothing. A tab is its double-width prefix; an ETX ends the frame.
bool isControl(char32_t c) {
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F);
}

bool isSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

// The character itself, as UTF-8.
std::string lookOf(char32_t c) {
    if (isSurrogate(c)) return {};
    std::u16string text;
    if (c >= 0x10000) {
        text += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
        text += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
        text += static_cast<char16_t>(c);
    }
    return utf16ToUtf8(text);
}

std::string codePointText(char32_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

// The character at `i`, a surrogate pair taken whole; `i` is left on its last unit.
char32_t characterAt(const std::u16string &line, std::size_t &i) {
    const char32_t c = line[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < line.size() && line[i + 1] >= 0xDC00 &&
        line[i + 1] <= 0xDFFF) {
        ++i;
        return 0x10000 + ((c - 0xD800) << 10) + (line[i] - 0xDC00);
    }
    return c;
}

std::optional<char> byteOf(char32_t c) {
    return c < 0x10000 ? cp1251ByteOf(static_cast<char16_t>(c)) : std::nullopt;
}

// A character Windows-1251 has no byte for, as it looks (a control character by its name) and
// by its code.
std::string shownCharacter(char32_t c) {
    const std::optional<std::string_view> name = controlCharacterName(c);
    const std::string look = name ? std::string(*name) : lookOf(c);
    return (look.empty() ? std::string() : "«" + look + "» ") + "(" + codePointText(c) + ")";
}

// A control character by its name, never by a picture or a box.
std::string controlText(char32_t c) {
    const std::string name(controlCharacterName(c).value_or("управляющий символ"));
    return "управляющий символ «" + name + "» (" + codePointText(c) + ") не печатается на ФР.";
}

// One the register prints as another sign: as it looks, by name, and what to write instead.
std::string lookalikeText(char32_t c) {
    const std::optional<LookalikeCharacter> words = registerLookalike(c);
    const std::string name(words ? words->name : "знак");
    std::string text = words && !words->visible
                           ? name + " (" + codePointText(c) + ")"
                           : "символ «" + lookOf(c) + "» (" + name + ", " + codePointText(c) + ")";
    text += " ФР печатает как другой знак";
    if (words && words->plain == " ")
        text += "; напишите вместо него обычный пробел";
    else if (words && !words->plain.empty())
        text += "; напишите вместо него «" + std::string(words->plain) + "»";
    else if (words && !words->visible)
        text += "; уберите его";
    return text + ".";
}

// Windows-1251's 0x80–0xBF: the register places other signs there.
bool printedOtherwise(unsigned char byte) {
    return byte >= 0x80 && byte <= 0xBF;
}

// Which check a character fails, if any: the kinds a refusal names apart.
enum class Trouble { None, Control, NoByte, PrintedOtherwise };

Trouble troubleOf(char32_t c) {
    if (isControl(c)) return Trouble::Control;
    const std::optional<char> byte = byteOf(c);
    if (!byte) return Trouble::NoByte;
    return printedOtherwise(static_cast<unsigned char>(*byte)) ? Trouble::PrintedOtherwise
                                                               : Trouble::None;
}

Trouble troubleOf(const UnprintableCharacter &found) {
    if (found.control) return Trouble::Control;
    return found.printedOtherwise ? Trouble::PrintedOtherwise : Trouble::NoByte;
}

// Counts the characters of the refused one's kind that follow it in `lines`, and notes the
// different ones; the list shown stays short.
void noteTheOthers(const std::vector<std::u16string> &lines, UnprintableCharacter &found) {
    constexpr std::size_t kSignsShown = 10;
    const Trouble kind = troubleOf(found);
    for (std::size_t index = static_cast<std::size_t>(found.line) - 1; index < lines.size();
         ++index) {
        const std::u16string &line = lines[index];
        int column = 0;
        for (std::size_t i = 0; i < line.size(); ++i) {
            ++column;
            const char32_t c = characterAt(line, i);
            const bool after = static_cast<int>(index) + 1 > found.line || column > found.column;
            if (!after || troubleOf(c) != kind) continue;
            ++found.moreOfItsKind;
            const bool listed = c == found.character ||
                                std::find(found.otherSigns.begin(), found.otherSigns.end(), c) !=
                                    found.otherSigns.end();
            if (!listed && found.otherSigns.size() < kSignsShown) found.otherSigns.push_back(c);
        }
    }
}

// How a sign of the list looks: a control character and an invisible one by name.
std::string signInList(char32_t c) {
    if (const std::optional<std::string_view> name = controlCharacterName(c))
        return std::string(*name);
    if (const std::optional<LookalikeCharacter> words = registerLookalike(c);
        words && !words->visible)
        return std::string(words->name);
    const std::string look = lookOf(c);
    return look.empty() ? codePointText(c) : look;
}

// "; и ещё 4 таких знака: №, «, », —", or nothing when the refused one is the only one.
std::string othersText(const UnprintableCharacter &found) {
    if (found.moreOfItsKind == 0) return {};
    const int n = found.moreOfItsKind;
    const char *words = n % 10 == 1 && n % 100 != 11 ? " такой знак"
                        : n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 10 || n % 100 >= 20)
                            ? " таких знака"
                            : " таких знаков";
    std::string text = "; и ещё " + std::to_string(n) + words;
    for (std::size_t i = 0; i < found.otherSigns.size(); ++i)
        text += (i == 0 ? ": " : ", ") + signInList(found.otherSigns[i]);
    return text;
}

std::string placeText(const UnprintableCharacter &found) {
    return "Строка " + std::to_string(found.line) + ", позиция " + std::to_string(found.column) +
           ": ";
}

} // namespace

std::string unprintableText(const UnprintableCharacter &found) {
    const std::string shown = shownCharacter(found.character);
    std::string what;
    if (found.control)
        what = controlText(found.character);
    else if (found.printedOtherwise)
        what = lookalikeText(found.character);
    else
        what = "символа " + shown + " нет в кодировке ФР (Windows-1251).";
    // The others of its kind go into the same sentence, before its full stop.
    what.pop_back();
    return placeText(found) + what + othersText(found) + ". Ничего не отправлено.";
}

std::optional<UnprintableCharacter> findUnsavable(const std::vector<std::u16string> &lines) {
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const std::u16string &line = lines[index];
        int column = 0;
        for (std::size_t i = 0; i < line.size(); ++i) {
            ++column;
            const char32_t c = characterAt(line, i);
            if (!byteOf(c))
                return UnprintableCharacter{static_cast<int>(index) + 1, column, c, false};
        }
    }
    return std::nullopt;
}

std::string unsavableText(const UnprintableCharacter &found) {
    return placeText(found) + "символа " + shownCharacter(found.character) +
           " нет в кодировке файла (Windows-1251). Файл не сохранен.";
}

PrintText encodePrintText(const std::vector<std::u16string> &lines) {
    PrintText result;
    result.lines.reserve(lines.size());
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const std::u16string &line = lines[index];
        const int number = static_cast<int>(index) + 1;
        std::string bytes;
        bytes.reserve(line.size());
        std::optional<UnprintableCharacter> unwritable;
        int column = 0;
        for (std::size_t i = 0; i < line.size(); ++i) {
            ++column;
            const char32_t c = characterAt(line, i);
            const std::optional<char> byte = byteOf(c);
            if (!byte) {
                unwritable = UnprintableCharacter{number, column, c, isControl(c)};
                break;
            }
            bytes += *byte;
        }
        // Every character before the one with no byte is one byte: a control byte among them
        // comes first.
        std::optional<UnprintableCharacter> refused = findUnprintableInLine(bytes, number);
        if (!refused) refused = unwritable;
        if (refused) {
            noteTheOthers(lines, *refused);
            result.lines.clear();
            result.refused = refused;
            return result;
        }
        result.lines.push_back(std::move(bytes));
    }
    return result;
}

std::optional<UnprintableCharacter> findUnprintableInLine(const std::string &cp1251Line, int line,
                                                          int firstColumn) {
    for (std::size_t i = 0; i < cp1251Line.size(); ++i) {
        const char32_t c = cp1251ToUnicode(std::string_view(&cp1251Line[i], 1))[0];
        const int column = firstColumn + static_cast<int>(i);
        if (isControl(c)) return UnprintableCharacter{line, column, c, true};
        if (printedOtherwise(static_cast<unsigned char>(cp1251Line[i])))
            return UnprintableCharacter{line, column, c, false, true};
    }
    return std::nullopt;
}

std::optional<UnprintableCharacter> findUnprintable(const std::vector<std::string> &cp1251Lines) {
    for (std::size_t i = 0; i < cp1251Lines.size(); ++i)
        if (auto found = findUnprintableInLine(cp1251Lines[i], static_cast<int>(i) + 1))
            return found;
    return std::nullopt;
}

std::optional<UnprintableCharacter> findUnprintable(const std::vector<MarkedLine> &lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool markupTaken =
            lines[i].style == LineStyle::Bold || lines[i].style == LineStyle::Double;
        if (auto found =
                findUnprintableInLine(lines[i].text, static_cast<int>(i) + 1, markupTaken ? 2 : 1))
            return found;
    }
    return std::nullopt;
}

} // namespace tarvel
