// The number in a port name of the form COMn, as every platform's name resolution reads it.
#pragma once

#include <cctype>
#include <optional>
#include <string>

namespace tarvel {

// "COM7" (any case) -> 7; anything else -> nothing.
inline std::optional<int> comNumber(const std::string &name) {
    if (name.size() < 4 || name.size() > 6) return std::nullopt;
    for (int i = 0; i < 3; ++i)
        if (std::toupper(static_cast<unsigned char>(name[i])) != "COM"[i]) return std::nullopt;
    int n = 0;
    for (std::size_t i = 3; i < name.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return std::nullopt;
        n = n * 10 + (name[i] - '0');
    }
    return n >= 1 ? std::optional<int>(n) : std::nullopt;
}

} // namespace tarvel
