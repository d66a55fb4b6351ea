// The receipt to print: a file read as the window opens its sample file (Windows-1251, any line
// break), or standard input (UTF-8 unless told cp1251). Each text line is one printed line.
#pragma once

#include <string>
#include <vector>

namespace tarvel::cli {

struct ReceiptInput {
    std::vector<std::string> lines; // Windows-1251 bytes
    std::string error;              // UTF-8, for the operator; empty on success
};

// `path` "-" reads standard input; `encoding` ("utf-8" or "cp1251") applies to it only.
ReceiptInput readReceipt(const std::string &path, const std::string &encoding);

// The lines of a text whose breaks are "\n"; a break at the very end starts no line of its own.
std::vector<std::string> receiptLines(const std::string &text);

} // namespace tarvel::cli
