// One line of the exchange log, kept in two forms: with the register's password byte and the
// frame checksum (which gives the password away through its XOR) hidden as "**", and shown.
#pragma once

#include <string>

namespace tarvel {

struct LogLine {
    std::string text;     // password and checksum masked
    std::string revealed; // the same line with them shown; empty when the line holds neither

    const std::string &shown(bool showPassword) const {
        return showPassword && !revealed.empty() ? revealed : text;
    }
};

} // namespace tarvel
