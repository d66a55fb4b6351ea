// The command line: global options, the command and its argument.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tarvel::cli {

enum class Command { Ports, Connect, Search, Status, Mode, Print };

// The monitoring forms: `status` for Prometheus or Nagios, `ports` for Zabbix discovery.
enum class OutputFormat { Text, Prometheus, Nagios, ZabbixDiscovery };

struct CliOptions {
    std::optional<std::string> port;
    std::optional<std::string> speed;
    std::optional<std::string> password;     // --password HEX: seen by every local user
    std::optional<std::string> passwordFile; // --password-file FILE: its first line
    std::optional<std::string> trace;
    // Of print's file or standard input, and of text output redirected on Windows: auto, utf-8,
    // cp1251, cp866.
    std::string encoding = "auto";
    std::optional<double> timeout; // --timeout SECONDS: the whole run's deadline
    OutputFormat format = OutputFormat::Text;
    std::optional<std::string> output; // --output FILE: the Prometheus text, written atomically
    bool json = false;
    bool ascii = false; // --json with every character past ASCII written as \uXXXX
    bool quiet = false;
    bool verbose = false;  // the messages on standard error also beside --json and zabbix-lld
    bool progress = false; // progress on standard error even when it is no terminal
    bool probe = false;    // ports: open each device to tell whether it opens
    bool help = false;
    bool version = false;
    Command command = Command::Connect;
    std::string file; // print's argument: a path or "-"
};

struct UsageError {
    std::string message; // UTF-8, names the bad argument
    // What the command line says as far as it can still be read, so that the refusal is
    // written in the form asked for and names the command.
    bool json = false;
    bool ascii = false;
    bool verbose = false;
    std::optional<Command> command;
    // The monitoring form, the --output file and the port, as far as they can be read: a
    // refused run asked for the Prometheus file still writes it, "down" with the reason.
    std::optional<OutputFormat> format;
    std::optional<std::string> output;
    std::optional<std::string> port;
};

// Options may stand before or after the command; "--name=value" and "--name value" both work;
// "--" ends the options. Throws UsageError.
CliOptions parseCommandLine(const std::vector<std::string> &arguments);

// The command's word on the command line: "connect" for Command::Connect.
std::string commandName(Command command);

} // namespace tarvel::cli
