// The local time as the logs write it.
#include "platform/local_time.h"

namespace tarvel::platform {

std::string localDateTimeText() {
    const std::tm local = localTime(std::time(nullptr));
    char text[32];
    return std::strftime(text, sizeof text, "%d.%m.%Y %H:%M:%S", &local) ? text : "";
}

} // namespace tarvel::platform
