// Reading the receipt to print.
#include "cli/receipt_input.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/console.h"
#include "platform/file_io.h"
#include "printing/utf8_text.h"
#include "printing/sample_file.h"

namespace tarvel::cli {
namespace {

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

} // namespace

std::vector<std::string> receiptLines(const std::string &text) {
    std::vector<std::string> lines;
    if (text.empty()) return lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (lines.size() > 1 && lines.back().empty()) lines.pop_back();
    return lines;
}

ReceiptInput readReceipt(const std::string &path, const std::string &encoding) {
    ReceiptInput input;
    std::string text;
    if (path == "-") {
        std::string bytes;
        // A Windows console gives its typed text as UTF-16, made UTF-8 here, whatever is asked.
        const ConsoleInput console = readConsoleInput(bytes, input.error);
        if (console == ConsoleInput::Failed) return input;
        if (console == ConsoleInput::NotAConsole && !readStandardInput(bytes, input.error))
            return input;
        const bool cp1251 = console == ConsoleInput::NotAConsole && encoding == "cp1251";
        text = normalizeLineBreaks(cp1251 ? bytes : utf8ToCp1251(bytes));
    } else {
        const SampleFileResult file = readSampleFile(platform::pathFromUtf8(path));
        if (!file.ok) {
            input.error = file.error;
            return input;
        }
        text = file.text;
    }
    input.lines = receiptLines(text);
    if (input.lines.empty()) input.error = "Нет текста для печати!";
    return input;
}

} // namespace tarvel::cli
