// Converting and checking the text of a print job.
#include "printing/print_text.h"

#include <cstdio>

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

// How the character looks: itself, or the picture Unicode gives a C0 control and DEL. A C1
// control and a lone surrogate have no look of their own.
std::string lookOf(char32_t c) {
    if (c < 0x20) return utf16ToUtf8(std::u16string(1, static_cast<char16_t>(0x2400 + c)));
    if (c == 0x7F) return utf16ToUtf8(u"\u2421");
    if ((c >= 0x80 && c <= 0x9F) || isSurrogate(c)) return {};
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

std::string shownCharacter(char32_t c) {
    const std::string look = lookOf(c);
    return (look.empty() ? std::string() : "«" + look + "» ") + "(" + codePointText(c) + ")";
}

std::string placeText(const UnprintableCharacter &found) {
    return "Строка " + std::to_string(found.line) + ", позиция " + std::to_string(found.column) +
           ": ";
}

} // namespace

std::string unprintableText(const UnprintableCharacter &found) {
    const std::string shown = shownCharacter(found.character);
    std::string text = placeText(found);
    text += found.control ? "управляющий символ " + shown + " не печатается на ФР."
                          : "символа " + shown + " нет в кодировке ФР (Windows-1251).";
    return text + " Ничего не отправлено.";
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
        if (isControl(c))
            return UnprintableCharacter{line, firstColumn + static_cast<int>(i), c, true};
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
