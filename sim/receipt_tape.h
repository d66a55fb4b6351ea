// The receipt tape: each line the register prints, made readable as UTF-8 text with its style
// in front, "plain ", "bold  ", "double" or "fiscal", then " | " and the text.
#pragma once

#include "command_frame.h"

#include <cstdio>
#include <string>

namespace sim {

// The tape line for a print frame (0x4C or 0x87), without the line break.
std::string tapeLine(const CommandFrame &frame);

class ReceiptTape {
public:
    ReceiptTape() = default;
    ~ReceiptTape();
    ReceiptTape(const ReceiptTape &) = delete;
    ReceiptTape &operator=(const ReceiptTape &) = delete;

    // An empty path prints on stdout; a file is appended to, never through a symlink. Throws
    // when it cannot be opened.
    void open(const std::string &path);
    void print(const std::string &line);

private:
    std::FILE *file_ = stdout;
};

} // namespace sim
