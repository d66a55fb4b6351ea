// Decoding of the reply to the mode command: the mode code and its line of text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarvel {

// The code byte's two digits: frame byte 2, or frame byte 3 when byte 2 is 0x10. Empty when the
// reply is too short to hold it.
std::string modeCode(std::string_view replyHex);

// The same byte as a number; nullopt for a short reply or digits the reader never writes.
std::optional<std::uint8_t> modeByte(std::string_view replyHex);

// The mode and sub-mode in words (UTF-8); nullopt for a code the table lacks.
std::optional<std::string> modeText(std::uint8_t mode);

// The mode's code and words as the status bar and the exchange log name it:
// "01-Регистрация.Ожидание команды", or "3F (нет в таблице режимов)" for a code the table lacks.
std::string modeCodeText(std::uint8_t mode);

// The memo's line for a mode reply: its mode in words, empty for a code the table lacks or a
// short reply.
std::string modeLine(std::string_view replyHex);

} // namespace tarvel
