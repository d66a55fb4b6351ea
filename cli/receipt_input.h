// The receipt to print: a file or standard input, in UTF-8, Windows-1251 or code page 866 (told,
// or told apart: their Cyrillic is practically never valid UTF-8, and the two code pages put
// their letters in different places), or UTF-16 with its byte-order mark; any line break, a
// byte-order mark at its start dropped. Each text line is one printed line, checked before
// anything is sent.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "printing/print_text.h"

namespace tarvel::cli {

struct ReceiptInput {
    std::vector<std::string> lines; // Windows-1251 bytes, markup kept
    std::string error;              // UTF-8, for the operator; empty on success
    bool refused = false;           // `error` says which character cannot be printed, or that the
                                    // encoding cannot be told
    // For standard error: which encoding "auto" (or a UTF-16 byte-order mark) took, when the
    // text is not plain ASCII.
    std::string encodingNote;
};

// `path` "-" reads standard input. `encoding`: "auto", "utf-8", "cp1251" or "cp866".
ReceiptInput readReceipt(const std::string &path, const std::string &encoding);

// The same for the bytes already read, any line break.
ReceiptInput decodeReceipt(std::string bytes, const std::string &encoding);

// The lines of a text whose breaks are "\n"; a break at the very end starts no line of its own.
std::vector<std::string> receiptLines(const std::string &text);

} // namespace tarvel::cli
