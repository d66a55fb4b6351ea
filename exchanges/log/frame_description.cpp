// Command frames, replies and control bytes in words.
#include "exchanges/log/frame_description.h"

#include <array>
#include <string_view>

#include "link/command_frame.h"
#include "link/control_bytes.h"
#include "link/hex_text.h"
#include "link/result_codes.h"
#include "printing/line_frame_layout.h"
#include "printing/register_code_page.h"
#include "printing/utf8_text.h"
#include "queries/mode_decoding.h"

namespace tarvel {

namespace {

// Text written with a double-width prefix before every character but the blank.
bool isDoubleWidth(std::span<const std::uint8_t> text) {
    // Stays false for empty or all-blank text, which is therefore described as an ordinary line.
    bool prefixed = false;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            ++i;
        } else if (text[i] == kDoubleWidth && i + 1 < text.size()) {
            prefixed = true;
            // Steps over the prefix and the character it widens without looking at the latter. A
            // prefix at the very end has no character to widen, and the text then fails the test.
            i += 2;
        } else {
            return false;
        }
    }
    return prefixed;
}

bool hasFiscalSign(std::span<const std::uint8_t> text) {
    // This test must come first: it keeps the indexing below inside the text. The sign counts only
    // at its fixed place, not wherever else its bytes might occur.
    if (text.size() < kFiscalSignInText + kFiscalSign.size()) return false;
    for (std::size_t i = 0; i < kFiscalSign.size(); ++i)
        if (text[kFiscalSignInText + i] != kFiscalSign[i]) return false;
    return true;
}

std::string quoted(const std::string &text) {
    return "«" + text + "»";
}

std::string describeLine(std::span<const std::uint8_t> text) {
    if (!text.empty() && text[0] == '^') {
        // The leading '^' alone decides the wording. When the sign's bytes are not at their place,
        // the whole text is shown, with no [ФП] mark to stand for them.
        if (!hasFiscalSign(text)) return "строка со знаком ФП " + quoted(printedText(text));
        const std::string line = printedText(text.first(kFiscalSignInText)) + "[ФП]" +
                                 printedText(text.subspan(kFiscalSignInText + kFiscalSign.size()));
        return "строка со знаком ФП " + quoted(line);
    }
    if (isDoubleWidth(text)) return "строка двойной ширины " + quoted(printedText(text));
    return "строка " + quoted(printedText(text));
}

} // namespace

std::string controlByteName(std::uint8_t byte) {
    switch (byte) {
    case ctl::STX:
        return "STX";
    case ctl::ETX:
        return "ETX";
    case ctl::EOT:
        return "EOT";
    case ctl::ENQ:
        return "ENQ";
    case ctl::ACK:
        return "ACK";
    case ctl::DLE:
        return "DLE";
    case ctl::NAK:
        return "NAK";
    default:
        return {};
    }
}

std::string printedText(std::span<const std::uint8_t> text) {
    // Gathers one byte a character in code page 1251 and converts once at the end, since a UTF-8
    // character may take several bytes.
    std::string bytes;
    bytes.reserve(text.size());
    for (const std::uint8_t byte : text) {
        if (byte == kDoubleWidth) continue; // a prefix, never printed itself
        // Other control bytes would upset a log line; the register prints nothing for them.
        bytes += byte < 0x20 ? '.' : static_cast<char>(fromRegisterCodePage(byte));
    }
    return cp1251ToUtf8(bytes);
}

std::string describeCommandFrame(std::span<const std::uint8_t> frame) {
    // The length is tested before any byte is read, so a fragment too short to reach the text
    // position is called plain bytes, as is anything that does not begin with STX.
    if (frame.size() < kLineTextPosition || frame[0] != ctl::STX) return "байты";
    const std::uint8_t command = frame[commandOffset];
    // The body runs from behind the command byte to ETX, which stands before the checksum.
    std::span<const std::uint8_t> body = frame.subspan(kLineTextPosition);
    // ETX is looked for only in the last place but one, so a body of 41, ETX, checksum becomes 41.
    // A frame without ETX there keeps all its bytes in the description.
    if (body.size() >= 2 && body[body.size() - 2] == ctl::ETX) body = body.first(body.size() - 2);
    std::string text = "команда " + byteToHex(command) + ": ";
    switch (command) {
    case kStatusCommand:
        return text + "запрос состояния";
    case kModeCommand:
        return text + "запрос режима";
    case kLineCommand:
        return text + describeLine(body);
    case kBoldCommand:
        // The bold command carries its parameters before the text. A body of just the parameters
        // passes this test and gives an empty quotation.
        if (body.size() < kBoldParameters.size()) return text + "строка жирным (без параметров)";
        return text + "строка жирным " + quoted(printedText(body.subspan(kBoldParameters.size())));
    default:
        // An unknown command is named by its code alone, built afresh because `text` already ends
        // in a colon.
        return "команда " + byteToHex(command);
    }
}

std::string describeReply(std::span<const std::uint8_t> frame) {
    // An empty frame (STX, ETX) has no result code.
    const std::optional<std::uint8_t> code = resultCodeByte(bytesToHex(frame));
    if (!code) return "ответ без кода результата";
    return "ответ: " + resultCodeText(code);
}

std::string describeModeReply(std::span<const std::uint8_t> frame) {
    // Nothing here checks which query the frame answers, so the caller has to choose between this
    // and describeReply().
    const std::optional<std::uint8_t> mode = modeByte(bytesToHex(frame));
    if (!mode) return "ответ без режима";
    return "ответ: режим " + modeCodeText(*mode);
}

std::string hexBytes(std::span<const std::uint8_t> bytes) {
    std::string text;
    text.reserve(bytes.size() * 3);
    for (const std::uint8_t byte : bytes) {
        // The blank goes before each byte but the first, so 02 4C gives five characters with none
        // trailing.
        if (!text.empty()) text += ' ';
        text += byteToHex(byte);
    }
    return text;
}

} // namespace tarvel
