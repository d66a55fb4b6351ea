// Rendering printed lines: the register's code page back to letters, the style prefixes
// removed, the fiscal-memory sign shown as "<ФП>".
#include "receipt_tape.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace sim {

namespace {

constexpr std::uint8_t stylePrefix = 0x09;
constexpr std::array<std::uint8_t, 4> fiscalSign = {0x09, 0xFC, 0x09, 0xF2};

void appendUtf8(std::string &out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// One byte of the register's code page as the tape shows it. Cyrillic sits where code page 866
// has it; the signs 0xB0..0xBF are those of Windows-1251, which the tool sends unchanged.
// Control bytes, and the Windows-1251 letter bytes that only an unrecoded line can contain,
// appear as \xNN so that a wrong frame shows on the tape.
void appendGlyph(std::string &out, std::uint8_t byte) {
    static constexpr char16_t signs[16] = {0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5,
                                           0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
                                           0x0458, 0x0405, 0x0455, 0x0457};
    if (byte >= 0x20 && byte < 0x7F)
        appendUtf8(out, byte);
    else if (byte >= 0x80 && byte <= 0x9F)
        appendUtf8(out, 0x0410 + (byte - 0x80));
    else if (byte >= 0xA0 && byte <= 0xAF)
        appendUtf8(out, 0x0430 + (byte - 0xA0));
    else if (byte >= 0xE0 && byte <= 0xEF)
        appendUtf8(out, 0x0440 + (byte - 0xE0));
    else if (byte >= 0xB0 && byte <= 0xBF)
        appendUtf8(out, signs[byte - 0xB0]);
    else {
        char escape[5];
        std::snprintf(escape, sizeof escape, "\\x%02X", byte);
        out += escape;
    }
}

// A character of a styled line: the byte, and whether a 0x09 came before it.
struct Unit {
    bool prefixed;
    std::uint8_t byte;
};

std::vector<Unit> units(const std::vector<std::uint8_t> &text) {
    std::vector<Unit> out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == stylePrefix && i + 1 < text.size())
            out.push_back({true, text[++i]});
        else
            out.push_back({false, text[i]});
    }
    return out;
}

// The form a styled line should have: 0x09 before every character but the blank.
bool wellStyled(const Unit &u) {
    return u.prefixed != (u.byte == ' ');
}

std::string renderStyled(const std::vector<Unit> &line) {
    std::string out;
    for (const Unit &u : line) {
        if (!wellStyled(u) && u.prefixed) appendGlyph(out, stylePrefix);
        appendGlyph(out, u.byte);
    }
    return out;
}

std::string renderRaw(const std::vector<std::uint8_t> &text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.size() - i >= fiscalSign.size() &&
            std::equal(fiscalSign.begin(), fiscalSign.end(), text.begin() + i)) {
            out += "<ФП>";
            i += fiscalSign.size() - 1;
        } else {
            appendGlyph(out, text[i]);
        }
    }
    return out;
}

bool carriesFiscalSign(const std::vector<std::uint8_t> &text) {
    return std::search(text.begin(), text.end(), fiscalSign.begin(), fiscalSign.end()) !=
           text.end();
}

// A double line: each non-blank character with 0x09 before it, the blanks alone, and at least
// one character that is not a blank (a line of blanks prints the same in any style).
bool isDouble(const std::vector<Unit> &line) {
    bool anyCharacter = false;
    for (const Unit &u : line) {
        if (!wellStyled(u)) return false;
        anyCharacter = anyCharacter || u.byte != ' ';
    }
    return anyCharacter;
}

} // namespace

std::string tapeLine(const CommandFrame &frame) {
    if (frame.command == printStyledLineCommand)
        return "bold   | " + renderStyled(units(frame.text));
    if (carriesFiscalSign(frame.text)) return "fiscal | " + renderRaw(frame.text);
    auto line = units(frame.text);
    if (isDouble(line)) return "double | " + renderStyled(line);
    return "plain  | " + renderRaw(frame.text);
}

ReceiptTape::~ReceiptTape() {
    if (file_ && file_ != stdout) std::fclose(file_);
}

void ReceiptTape::open(const std::string &path) {
    if (path.empty()) return;
    // Appended to, never through a symlink.
    const int fd = ::open(path.c_str(),
                          O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0644);
    std::FILE *file = fd >= 0 ? ::fdopen(fd, "a") : nullptr;
    if (!file) {
        const int error = errno;
        if (fd >= 0) ::close(fd);
        throw std::runtime_error("cannot open the tape file " + path + ": " + std::strerror(error));
    }
    file_ = file;
}

void ReceiptTape::print(const std::string &line) {
    std::fputs(line.c_str(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
}

} // namespace sim
