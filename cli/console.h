// The terminal as the tool meets it: the command line and standard input in UTF-8, and UTF-8
// text out, on every platform. Windows needs work for each: its command line and console are
// UTF-16, and its code pages belong to the console, shared with the shell that started the tool.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tarvel::cli {

// On Windows: text written to std::cout and std::cerr reaches a console as UTF-16 through
// WriteConsoleW, so the console's code pages are never changed; redirected output is written as
// chooseRedirectedEncoding says, until then as for "auto". Standard input gives its bytes as
// they are. Elsewhere the terminal already does all of this.
void prepareConsole();

// On Windows, how text redirected to a file or pipe is written (a console always gets UTF-16):
// "auto" in the console's output code page, or the OEM code page when there is no console, as
// cmd's own tools write, with CR LF; "cp1251" or "cp866" in that code page with CR LF; "utf-8"
// as UTF-8 with "\n", byte for byte as on other platforms. A character the code page lacks is
// written as its close plain form where Windows knows one, else '?'. `standardOutputIsText`
// false keeps standard output's bytes as they are (JSON and the monitoring forms stay UTF-8).
// Elsewhere a no-op: output is UTF-8 with "\n".
void chooseRedirectedEncoding(const std::string &encoding, bool standardOutputIsText);

// The arguments after the program's name, in UTF-8. On Windows they are read from the UTF-16
// command line (`argv` holds them in the ANSI code page, which cannot carry every name).
std::vector<std::string> commandLineArguments(int argc, char **argv);

enum class ConsoleInput { NotAConsole, Read, Failed };

// When standard input is a Windows console: reads what is typed up to Ctrl+Z (or the console's
// end) as UTF-16 and gives it as UTF-8, whatever the console's input code page. Otherwise (and
// always on other platforms) gives NotAConsole and reads nothing. `error` is set on Failed.
ConsoleInput readConsoleInput(std::string &utf8, std::string &error);

// Writes UTF-8 text to standard error at once, as the rest of the output is written; safe from
// the console's control handler thread and from a signal handler.
void writeToStandardError(const char *text, std::size_t length);

} // namespace tarvel::cli
