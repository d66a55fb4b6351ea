// Reading the receipt to print.
#include "cli/receipt_input.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/console.h"
#include "platform/file_io.h"
#include "printing/cp1251.h"
#include "printing/cp866.h"
#include "printing/sample_file.h"
#include "printing/utf8_text.h"

namespace tarvel::cli {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Standard input to its end, refused past the sample file's size limit.
bool readStandardInput(std::string &bytes, std::string &error) {
    char buffer[4096];
    while (true) {
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            error = std::string("Не удалось прочитать стандартный ввод: ") + std::strerror(errno);
            return false;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
        if (bytes.size() > kSampleFileLimit) {
            error = "Стандартный ввод слишком велик для образца чека";
            return false;
        }
    }
}

bool isAscii(const std::string &text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The operator's message for a byte that is not UTF-8 where UTF-8 was asked for.
std::string invalidUtf8Text(const std::string &line, int lineNumber, std::size_t offset) {
    const std::u16string before = utf8ToUtf16(std::string_view(line).substr(0, offset));
    int column = 1;
    for (std::size_t i = 0; i < before.size(); ++i)
        if (before[i] < 0xDC00 || before[i] > 0xDFFF) ++column;
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(line[offset]));
    return "Строка " + std::to_string(lineNumber) + ", позиция " + std::to_string(column) +
           ": байт " + byte + " — не UTF-8. Ничего не отправлено.";
}

enum class ReceiptEncoding { Auto, Utf8, Cp1251, Cp866 };

ReceiptEncoding receiptEncodingNamed(const std::string &name) {
    if (name == "utf-8") return ReceiptEncoding::Utf8;
    if (name == "cp1251") return ReceiptEncoding::Cp1251;
    if (name == "cp866") return ReceiptEncoding::Cp866;
    return ReceiptEncoding::Auto;
}

// What "auto" takes: UTF-8 when the text is (Windows-1251 and 866 Cyrillic practically never
// is), else the single-byte page its letters show; Auto again when they do not tell.
ReceiptEncoding guessedEncoding(const std::string &text, bool markedUtf8) {
    if (markedUtf8 || !invalidUtf8At(text)) return ReceiptEncoding::Utf8;
    switch (cyrillicCodePageOf(text)) {
    case CyrillicCodePage::Cp1251:
        return ReceiptEncoding::Cp1251;
    case CyrillicCodePage::Cp866:
        return ReceiptEncoding::Cp866;
    case CyrillicCodePage::Unclear:
        break;
    }
    return ReceiptEncoding::Auto;
}

std::string guessNote(ReceiptEncoding chosen) {
    switch (chosen) {
    case ReceiptEncoding::Utf8:
        return "текст прочитан как UTF-8";
    case ReceiptEncoding::Cp1251:
        return "текст прочитан как Windows-1251 (это не UTF-8)";
    case ReceiptEncoding::Cp866:
        return "текст прочитан как CP866, кодировка консоли cmd (это не UTF-8 и не Windows-1251)";
    case ReceiptEncoding::Auto:
        break;
    }
    return {};
}

enum class Utf16Order { LittleEndian, BigEndian };

std::optional<Utf16Order> utf16Order(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE")) return Utf16Order::LittleEndian;
    if (bytes.starts_with("\xFE\xFF")) return Utf16Order::BigEndian;
    return std::nullopt;
}

// The text after the byte-order mark as UTF-8 (a lone surrogate as U+FFFD, which the printable
// check then refuses); false for an odd number of bytes.
bool readUtf16(std::string_view bytes, Utf16Order order, std::string &utf8) {
    bytes.remove_prefix(2);
    if (bytes.size() % 2 != 0) return false;
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        units += order == Utf16Order::LittleEndian ? static_cast<char16_t>(first | second << 8)
                                                   : static_cast<char16_t>(first << 8 | second);
    }
    utf8 = utf16ToUtf8(units);
    return true;
}

} // namespace

std::vector<std::string> receiptLines(const std::string &text) {
    std::vector<std::string> lines;
    if (text.empty()) return lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(
            text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (lines.size() > 1 && lines.back().empty()) lines.pop_back();
    return lines;
}

ReceiptInput decodeReceipt(std::string bytes, const std::string &encoding) {
    ReceiptInput input;
    ReceiptEncoding chosen = receiptEncodingNamed(encoding);
    std::string text;
    // A UTF-16 byte-order mark says what the text is, whatever was told: read as a single-byte
    // page, every other byte would be a NUL.
    if (const std::optional<Utf16Order> order = utf16Order(bytes)) {
        if (!readUtf16(bytes, *order, text)) {
            input.error = "Текст в UTF-16 (так говорит метка порядка байтов в его начале), но "
                          "число его байтов нечётно: файл обрезан? Ничего не отправлено.";
            input.refused = true;
            return input;
        }
        chosen = ReceiptEncoding::Utf8;
        if (!isAscii(text))
            input.encodingNote = std::string("текст прочитан как ") +
                                 (*order == Utf16Order::LittleEndian ? "UTF-16 LE" : "UTF-16 BE") +
                                 " (по метке порядка байтов)";
    } else {
        text = std::move(bytes);
        // A UTF-8 byte-order mark is no part of the receipt; it also says the text is UTF-8.
        const bool marked = text.starts_with(kByteOrderMark);
        if (marked) text.erase(0, kByteOrderMark.size());
        if (chosen == ReceiptEncoding::Auto) {
            chosen = guessedEncoding(text, marked);
            if (chosen == ReceiptEncoding::Auto) {
                input.error = "Кодировка текста не ясна: это не UTF-8, а Windows-1251 и CP866 "
                              "(кодировку консоли cmd) по его буквам не различить. Укажите "
                              "--encoding cp1251 или --encoding cp866. Ничего не отправлено.";
                input.refused = true;
                return input;
            }
            if (!isAscii(text)) input.encodingNote = guessNote(chosen);
        }
    }
    const std::vector<std::string> byteLines = receiptLines(normalizeLineBreaks(text));
    if (byteLines.empty()) {
        input.error = "Нет текста для печати!";
        return input;
    }
    std::vector<std::u16string> lines;
    lines.reserve(byteLines.size());
    for (std::size_t i = 0; i < byteLines.size(); ++i) {
        const std::string &line = byteLines[i];
        if (chosen == ReceiptEncoding::Cp1251) {
            lines.push_back(cp1251ToUnicode(line));
        } else if (chosen == ReceiptEncoding::Cp866) {
            lines.push_back(cp866ToUnicode(line));
        } else if (const std::optional<std::size_t> bad = invalidUtf8At(line)) {
            input.error = invalidUtf8Text(line, static_cast<int>(i) + 1, *bad);
            input.refused = true;
            return input;
        } else {
            lines.push_back(utf8ToUtf16(line));
        }
    }
    PrintText checked = encodePrintText(lines);
    if (checked.refused) {
        input.error = unprintableText(*checked.refused);
        input.refused = true;
        return input;
    }
    input.lines = std::move(checked.lines);
    return input;
}

ReceiptInput readReceipt(const std::string &path, const std::string &encoding) {
    ReceiptInput input;
    std::string text;
    if (path == "-") {
        std::string bytes;
        // A Windows console gives its typed text as UTF-16, made UTF-8 here, whatever its
        // code page: that text is UTF-8 whatever was asked.
        const ConsoleInput console = readConsoleInput(bytes, input.error);
        if (console == ConsoleInput::Failed) return input;
        if (console == ConsoleInput::Read) return decodeReceipt(std::move(bytes), "utf-8");
        if (!readStandardInput(bytes, input.error)) return input;
        text = std::move(bytes);
    } else {
        // As it is: a UTF-16 text's line breaks are two bytes each, and only its decoding
        // finds them.
        SampleFileResult file = readSampleFileBytes(platform::pathFromUtf8(path));
        if (!file.ok) {
            input.error = file.error;
            return input;
        }
        text = std::move(file.text);
    }
    return decodeReceipt(std::move(text), encoding);
}

} // namespace tarvel::cli
