// The command line: global options, the command and its argument.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tarvel::cli {

enum class Command { Ports, Connect, Search, Status, Mode, Print };

struct CliOptions {
    std::optional<std::string> port;
    std::optional<std::string> speed;
    std::optional<std::string> password;
    std::optional<std::string> trace;
    std::string encoding = "auto"; // of print's file or standard input: auto, utf-8, cp1251
    bool json = false;
    bool quiet = false;
    bool help = false;
    bool version = false;
    Command command = Command::Connect;
    std::string file; // print's argument: a path or "-"
};

struct UsageError {
    std::string message; // UTF-8, names the bad argument
};

// Options may stand before or after the command; "--name=value" and "--name value" both work;
// "--" ends the options. Throws UsageError.
CliOptions parseCommandLine(const std::vector<std::string> &arguments);

// The command's word on the command line: "connect" for Command::Connect.
std::string commandName(Command command);

// True for the password box's text the tool accepts: hexadecimal digits, one trailing 'H'
// allowed, within one byte.
bool isPasswordText(const std::string &text);

} // namespace tarvel::cli
