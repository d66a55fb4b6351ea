// The console's code page and standard input's mode on Windows; nothing to do elsewhere.
#include "cli/console.h"

#ifdef _WIN32
#include <windows.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#endif

namespace tarvel::cli {

void prepareConsole() {
#ifdef _WIN32
    SetConsoleOutputCP(CP_UTF8);
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY); // "\n" stays "\n", as on every other platform
    _setmode(_fileno(stderr), _O_BINARY);
#endif
}

} // namespace tarvel::cli
