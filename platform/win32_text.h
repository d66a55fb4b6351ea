// Text across the Win32 boundary: the core keeps UTF-8, the system's wide calls take UTF-16.
// Windows only: included by *_win32.cpp files alone.
#pragma once

#include <string>
#include <string_view>

namespace tarvel::platform {

std::wstring wideFromUtf8(std::string_view utf8);
std::string utf8FromWide(std::wstring_view text);

// The system's own words for a Win32 error code, UTF-8, without the trailing line break; empty
// when the system has none. (FormatMessageA would give them in the ANSI code page.)
std::string systemErrorText(unsigned long error);

} // namespace tarvel::platform
