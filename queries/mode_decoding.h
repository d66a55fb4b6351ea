// Decoding of the reply to the mode command: the mode code and its line of text.
#pragma once

#include <string>
#include <string_view>

namespace tarvel {

// The code byte's two digits: frame byte 2, or frame byte 3 when byte 2 is 0x10. Empty when the
// reply is too short to hold it.
std::string modeCode(std::string_view replyHex);

// The mode and sub-mode in words (UTF-8), empty for a code the table lacks or a short reply.
std::string modeLine(std::string_view replyHex);

} // namespace tarvel
