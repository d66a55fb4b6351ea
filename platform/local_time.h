// The machine's local time and its process, for the texts that say when and by whom a log was
// written; the system calls differ between POSIX and Windows, the texts do not.
#pragma once

#include <ctime>
#include <string>

namespace tarvel::platform {

// `seconds` broken down in the machine's time zone (thread-safe).
std::tm localTime(std::time_t seconds);
// Now, as "dd.mm.yyyy hh:mm:ss" in local time: how a trace file and a saved log are headed.
std::string localDateTimeText();
// This process's identifier.
long long processId();
// `path` with the separators the operator's system writes ("\" on Windows).
std::string nativeSeparators(std::string path);

} // namespace tarvel::platform
