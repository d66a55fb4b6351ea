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

ReceiptInput decodeReceipt(std::string text, const std::string &encoding) {
    ReceiptInput input;
    // A byte-order mark is no part of the receipt; it also says the text is UTF-8.
    const bool marked = text.starts_with(kByteOrderMark);
    if (marked) text.erase(0, kByteOrderMark.size());
    bool utf8 = encoding == "utf-8";
    if (encoding == "auto") {
        utf8 = marked || !invalidUtf8At(text);
        if (!isAscii(text))
            input.encodingNote = utf8 ? "текст прочитан как UTF-8"
                                      : "текст прочитан как Windows-1251 (это не UTF-8)";
    }
    const std::vector<std::string> byteLines = receiptLines(text);
    if (byteLines.empty()) {
        input.error = "Нет текста для печати!";
        return input;
    }
    std::vector<std::u16string> lines;
    lines.reserve(byteLines.size());
    for (std::size_t i = 0; i < byteLines.size(); ++i) {
        const std::string &line = byteLines[i];
        if (!utf8) {
            lines.push_back(cp1251ToUnicode(line));
            continue;
        }
        if (const std::optional<std::size_t> bad = invalidUtf8At(line)) {
            input.error = invalidUtf8Text(line, static_cast<int>(i) + 1, *bad);
            input.refused = true;
            return input;
        }
        lines.push_back(utf8ToUtf16(line));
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
        if (console == ConsoleInput::Read)
            return decodeReceipt(normalizeLineBreaks(bytes), "utf-8");
        if (!readStandardInput(bytes, input.error)) return input;
        text = normalizeLineBreaks(bytes);
    } else {
        SampleFileResult file = readSampleFile(platform::pathFromUtf8(path));
        if (!file.ok) {
            input.error = file.error;
            return input;
        }
        text = std::move(file.text);
    }
    return decodeReceipt(std::move(text), encoding);
}

} // namespace tarvel::cli
