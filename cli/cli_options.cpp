// Parsing the command line.
#include "cli/cli_options.h"

#include <array>
#include <cctype>
#include <utility>

namespace tarvel::cli {
namespace {

constexpr std::array<std::pair<std::string_view, Command>, 6> kCommands{{
    {"ports", Command::Ports},
    {"connect", Command::Connect},
    {"search", Command::Search},
    {"status", Command::Status},
    {"mode", Command::Mode},
    {"print", Command::Print},
}};

[[noreturn]] void refuse(std::string message) { throw UsageError{std::move(message)}; }

} // namespace

std::string commandName(Command command) {
    for (const auto &[word, known] : kCommands)
        if (known == command) return std::string(word);
    return {};
}

bool isPasswordText(const std::string &text) {
    std::string digits = text;
    if (!digits.empty() && (digits.back() == 'h' || digits.back() == 'H')) digits.pop_back();
    if (digits.empty()) return false;
    unsigned value = 0;
    for (const char c : digits) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        value = value * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c))
                                                       ? c - '0'
                                                       : std::toupper(c) - 'A' + 10);
        if (value > 0xFF) return false;
    }
    return true;
}

CliOptions parseCommandLine(const std::vector<std::string> &arguments) {
    CliOptions options;
    std::vector<std::string> words;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        if (optionsEnded || argument == "-" || !argument.starts_with("-")) {
            words.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name = argument;
        std::optional<std::string> inlineValue;
        if (const auto eq = argument.find('='); eq != std::string::npos && argument.starts_with("--")) {
            name = argument.substr(0, eq);
            inlineValue = argument.substr(eq + 1);
        }
        auto flag = [&](bool &target) {
            if (inlineValue) refuse("параметр " + name + " не принимает значения");
            target = true;
        };
        auto value = [&]() -> std::string {
            if (inlineValue) return *inlineValue;
            if (i + 1 >= arguments.size()) refuse("параметру " + name + " нужно значение");
            return arguments[++i];
        };
        if (name == "--port") {
            options.port = value();
        } else if (name == "--speed") {
            options.speed = value();
        } else if (name == "--password") {
            options.password = value();
            if (!isPasswordText(*options.password))
                refuse("--password: «" + *options.password +
                       "» — не пароль: нужны шестнадцатеричные цифры от 00 до FF");
        } else if (name == "--trace") {
            options.trace = value();
            if (options.trace->empty()) refuse("--trace: нужно имя файла");
        } else if (name == "--encoding") {
            std::string encoding = value();
            for (char &c : encoding) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (encoding == "utf8") encoding = "utf-8";
            if (encoding == "windows-1251") encoding = "cp1251";
            if (encoding != "auto" && encoding != "utf-8" && encoding != "cp1251")
                refuse("--encoding: «" + encoding + "» — нужна кодировка auto, utf-8 или cp1251");
            options.encoding = encoding;
        } else if (name == "--json") {
            flag(options.json);
        } else if (name == "--quiet" || name == "-q") {
            flag(options.quiet);
        } else if (name == "--help" || name == "-h") {
            flag(options.help);
        } else if (name == "--version") {
            flag(options.version);
        } else {
            refuse("неизвестный параметр «" + argument + "»");
        }
    }
    if (options.help || options.version) return options;
    if (words.empty()) refuse("не указана команда");
    bool known = false;
    for (const auto &[word, command] : kCommands)
        if (words[0] == word) options.command = command, known = true;
    if (!known) refuse("неизвестная команда «" + words[0] + "»");
    if (options.command == Command::Print) {
        if (words.size() < 2) refuse("print: укажите файл чека или «-» для стандартного ввода");
        if (words.size() > 2) refuse("print: лишний аргумент «" + words[2] + "»");
        options.file = words[1];
    } else if (words.size() > 1) {
        refuse(words[0] + ": лишний аргумент «" + words[1] + "»");
    }
    return options;
}

} // namespace tarvel::cli
