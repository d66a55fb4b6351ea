// The terminal as the tool writes to it: UTF-8 text out, bytes in unchanged.
#pragma once

namespace tarvel::cli {

// On Windows: the console shows UTF-8 (the Russian texts), and standard input gives its bytes
// as they are (no CR LF or Ctrl+Z treatment). Elsewhere the terminal already does.
void prepareConsole();

} // namespace tarvel::cli
