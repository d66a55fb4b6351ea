// The local time and the process on Windows.
#include "platform/local_time.h"

#include <algorithm>
#include <process.h>

namespace tarvel::platform {

std::tm localTime(std::time_t seconds) {
    std::tm local{};
    localtime_s(&local, &seconds);
    return local;
}

long long processId() {
    return _getpid();
}

std::string nativeSeparators(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

} // namespace tarvel::platform
