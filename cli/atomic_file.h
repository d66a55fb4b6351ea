// Writing a file so that a reader sees the old text or the new, never a part: a temporary file
// in the same folder, renamed over the target.
#pragma once

#include <string>

namespace tarvel::cli {

// Empty on success, else the reason (UTF-8). The temporary file "FILE.XXXXXX" ("FILE.tmp" on
// Windows) never ends in the target's extension, so a collector that reads "*.prom" never picks it
// up; it is removed when anything fails. The new file gets the permissions the umask leaves of
// 0666.
std::string writeFileAtomically(const std::string &path, const std::string &text);

} // namespace tarvel::cli
