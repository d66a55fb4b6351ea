// The standard streams on Windows, where a program always starts with its three.
#include "cli/standard_streams.h"

#include <cstdio>
#include <io.h>

namespace tarvel::cli {

void reopenClosedStandardStreams() {}

bool standardErrorIsTerminal() {
    return _isatty(_fileno(stderr)) != 0;
}

} // namespace tarvel::cli
