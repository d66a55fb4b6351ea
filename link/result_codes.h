// The result code of a reply (the second byte after STX) and the operator's text for it.
#pragma once

#include <string>
#include <string_view>

namespace tarvel {

// Code, "-" and message in UTF-8, for example "67-Нет бумаги". A reply shorter than six
// characters yields "Нет ответа от ФР-Ошибка"; a code the register's table lacks gets "Ошибка".
std::string resultCodeReport(std::string_view replyHex);

} // namespace tarvel
