// The protocol's bytes in words for the exchange log: control bytes by name, a command frame as
// its command (with the text of a print line), a reply as its result code.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tarvel {

// "ENQ", "ACK", "NAK", "EOT", "STX", "ETX", "DLE"; empty for any other byte.
std::string controlByteName(std::uint8_t byte);

// A frame the tool sent, STX through its checksum: "команда 3F: запрос состояния",
// "команда 4C: печать строки «Итог»"…
std::string describeCommandFrame(std::span<const std::uint8_t> frame);

// The text a print command carries, from the register's code page into UTF-8, with the
// double-width prefixes dropped.
std::string printedText(std::span<const std::uint8_t> text);

// A reply frame with its escapes undone, STX through ETX: "ответ: 00-Ошибок нет".
std::string describeReply(std::span<const std::uint8_t> frame);

// The reply to the mode query, whose byte 2 is the register's mode and no result code:
// "ответ: режим 67-Дополнительный.Ввод времени после замены ядра", the memo's text for it.
std::string describeModeReply(std::span<const std::uint8_t> frame);

// Two digits a byte, blanks between.
std::string hexBytes(std::span<const std::uint8_t> bytes);

} // namespace tarvel
