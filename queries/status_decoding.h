// Decoding of the reply to the status command: five lines for the status memo and the model
// name for the window caption.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvel {

// The fields of a status reply as the memo shows them, digits exactly as the reply holds them.
struct StatusFields {
    std::string date;      // day.month.year
    std::string time;      // hours-minutes
    std::string serial;    // eight digits
    std::string modelCode; // two digits; picks the caption
    std::string mode;      // two digits
    std::string shifts;    // four digits
};

struct StatusReport {
    std::vector<std::string> memoLines; // UTF-8
    std::optional<std::string> caption; // UTF-8; nullopt leaves the caption as it is
};

// Reads the fields character by character from the reply text (two digits per frame byte,
// STX first). A reply too short to hold the shift count gives the single line
// "Нет данных от ФР" and no caption.
StatusReport decodeStatus(std::string_view replyHex);

// The fields alone; nullopt for a reply too short to hold the shift count.
std::optional<StatusFields> statusFields(std::string_view replyHex);

} // namespace tarvel
