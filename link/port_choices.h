// The port names and line speeds the tool offers: the connect tab's two lists, in the order the
// port search tries them, and the names the port inventory describes. The one list of them.
#pragma once

#include <array>
#include <string_view>

namespace tarvel {

inline constexpr std::array<std::string_view, 9> kPortChoices = {
    "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "COM9"};
inline constexpr std::array<std::string_view, 7> kSpeedChoices = {
    "2400", "4800", "9600", "19200", "38400", "57600", "115200"};

// What the boxes show before anything was stored, and so what the terminal tool takes when
// nothing names a port or speed.
inline constexpr std::string_view kDefaultPort = kPortChoices.front();
inline constexpr std::string_view kDefaultSpeed = kSpeedChoices.back();

} // namespace tarvel
