// The result code of a reply (the second byte after STX) and the operator's text for it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarvel {

// The register refused the access password.
inline constexpr std::uint8_t kWrongPasswordCode = 0x8C;

// What the window tells the operator to do about a wrong password: the password is set on its
// connect tab, «Подключение ФР».
inline constexpr std::string_view kWindowPasswordAdvice =
    ".Измените пароль на закладке «Подключение ФР»";

// The message for a code, "Ошибка" for one the register's table lacks; a wrong password's
// message without the advice.
std::string_view resultCodeMessage(std::uint8_t code);

// Code, "-" and message in UTF-8, for example "67-Нет бумаги"; a wrong password's message
// followed by `passwordAdvice`. No code (a reply that never began, or a frame of STX and ETX
// alone) yields "Нет ответа от ФР-Ошибка".
std::string resultCodeText(std::optional<std::uint8_t> code,
                           std::string_view passwordAdvice = kWindowPasswordAdvice);

// The same, read from a reply held as ReplyHex. A reply shorter than six characters yields
// "Нет ответа от ФР-Ошибка"; digits that are no upper-case code are shown with "Ошибка".
std::string resultCodeReport(std::string_view replyHex);

} // namespace tarvel
