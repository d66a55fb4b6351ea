// The receipt to print: a file or standard input, in UTF-8 or Windows-1251 (told, or told apart:
// Windows-1251 Cyrillic is practically never valid UTF-8), any line break, a byte-order mark at
// its start dropped. Each text line is one printed line, checked before anything is sent.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "printing/print_text.h"

namespace tarvel::cli {

struct ReceiptInput {
    std::vector<std::string> lines; // Windows-1251 bytes, markup kept
    std::string error;              // UTF-8, for the operator; empty on success
    bool refused = false;           // `error` says which character cannot be printed
    // For standard error: which encoding "auto" took, when the text is not plain ASCII.
    std::string encodingNote;
};

// `path` "-" reads standard input. `encoding`: "auto", "utf-8" or "cp1251".
ReceiptInput readReceipt(const std::string &path, const std::string &encoding);

// The same for text already read, line breaks made "\n".
ReceiptInput decodeReceipt(std::string text, const std::string &encoding);

// The lines of a text whose breaks are "\n"; a break at the very end starts no line of its own.
std::vector<std::string> receiptLines(const std::string &text);

} // namespace tarvel::cli
