// The system's reasons in the operator's words: the tool's own Russian table for the error
// numbers it shows (refused, reset, timed out, not found, permission denied…), so the texts do
// not depend on the machine's language; the C library's words (which do) go to the log.
#pragma once

#include <string>

namespace tarvel::platform {

// The operator's words for an errno value (UTF-8); the C library's text for a number the table
// does not hold.
std::string errorNumberText(int error);
// The C library's own text for an errno value, in the machine's language.
std::string systemErrorNumberText(int error);

// The operator's words for a getaddrinfo() error (EAI_*); EAI_SYSTEM is told by `error`'s
// errno. Only on platforms with getaddrinfo's own codes.
std::string nameLookupErrorText(int eaiError);

} // namespace tarvel::platform
