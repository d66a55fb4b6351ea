// The terminal on POSIX: the arguments and streams are UTF-8 already and pass unchanged.
#include "cli/console.h"

#include <unistd.h>

namespace tarvel::cli {

void prepareConsole() {}

void chooseRedirectedEncoding(const std::string &, bool) {}

std::vector<std::string> commandLineArguments(int argc, char **argv) {
    return std::vector<std::string>(argv + (argc > 0), argv + argc);
}

ConsoleInput readConsoleInput(std::string &, std::string &) {
    return ConsoleInput::NotAConsole;
}

void writeToStandardError(const char *text, std::size_t length) {
    [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, text, length);
}

} // namespace tarvel::cli
