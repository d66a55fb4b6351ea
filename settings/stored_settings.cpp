// What the stored texts mean, wherever they were read from.
#include "settings/stored_settings.h"

#include <algorithm>

namespace tarvel::settings {

int networkTimeoutFromText(const std::string &text) {
    if (text.empty() || text.size() > 5 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    const int ms = std::stoi(text);
    return ms >= 1 && ms <= 60000 ? ms : 0;
}

} // namespace tarvel::settings
