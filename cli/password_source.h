// Where the register's password comes from when it should not stand in the process list:
// --password-file FILE (its first line) or the environment's TARVEL_PASSWORD.
#pragma once

#include <optional>
#include <string>

namespace tarvel::cli {

struct PasswordText {
    std::optional<std::string> text; // the password's text; none when no source gives one
    std::string problem;             // UTF-8, for the operator; "" when the source is fine
};

// The first line of `path` (UTF-8), line break and surrounding blanks dropped. Refused when the
// file is not a regular file, cannot be read, or (POSIX) its group or others may read it.
PasswordText passwordFromFile(const std::string &path);

// TARVEL_PASSWORD when it is set and not empty.
PasswordText passwordFromEnvironment();

} // namespace tarvel::cli
