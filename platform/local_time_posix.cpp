// The local time and the process on POSIX.
#include "platform/local_time.h"

#include <unistd.h>

namespace tarvel::platform {

std::tm localTime(std::time_t seconds) {
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

long long processId() {
    return ::getpid();
}

std::string nativeSeparators(std::string path) {
    return path;
}

} // namespace tarvel::platform
