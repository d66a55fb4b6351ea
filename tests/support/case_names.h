// Names for the cases of a parameterized test (INSTANTIATE_TEST_SUITE_P's fourth argument): a
// case is named after what it holds, never by its place in the table, so its name stays when a
// table grows or is reordered, and a SLOW pattern or a ctest -R filter can name it.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace tarvel::testing {

// The case's own `name` (or `what`) field.
struct CaseName {
    template <class Info> std::string operator()(const Info &info) const {
        if constexpr (requires { info.param.name; })
            return std::string(info.param.name);
        else
            return std::string(info.param.what);
    }
};

// A name for a case that is only bytes: letters and digits as they are, any other byte a word
// or its code between underscores ("one\r\n" gives "one_CR_LF", "!x" gives "Bang_x", "\xC8"
// gives "xC8"); "empty" for none.
inline std::string bytesName(std::string_view bytes) {
    if (bytes.empty()) return "empty";
    std::string name;
    bool inWord = false; // the last piece was letters and digits
    for (const char c : bytes) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
            (byte >= 'a' && byte <= 'z')) {
            if (!inWord && !name.empty()) name += '_';
            name += c;
            inWord = true;
            continue;
        }
        if (!name.empty()) name += '_';
        inWord = false;
        switch (byte) {
        case '\r':
            name += "CR";
            break;
        case '\n':
            name += "LF";
            break;
        case '\t':
            name += "Tab";
            break;
        case ' ':
            name += "Space";
            break;
        case '!':
            name += "Bang";
            break;
        case '?':
            name += "Question";
            break;
        case '^':
            name += "Caret";
            break;
        case '#':
            name += "Hash";
            break;
        default: {
            char code[4];
            std::snprintf(code, sizeof code, "x%02X", byte);
            name += code;
        }
        }
    }
    return name;
}

} // namespace tarvel::testing
