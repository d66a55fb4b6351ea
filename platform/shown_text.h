// Text from outside (a file name, a port name, the register's bytes) made safe to show on a
// terminal or to write into a log: control characters are shown as escapes, so a name cannot
// move the cursor, recolour the terminal or forge a line of its own.
#pragma once

#include <string>
#include <string_view>

namespace tarvel::platform {

// `text` as UTF-8 with every control character escaped: "\n", "\r" and "\t" by name, other C0
// characters and DEL as "\x1b", C1 characters as "\u009b", and bytes that are no UTF-8 as
// "\xff". Text without any of them comes back unchanged, and escaping twice changes nothing.
std::string escapeControls(std::string_view text);

} // namespace tarvel::platform
