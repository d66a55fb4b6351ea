// Parsing the command line.
#include "cli/cli_options.h"

#include <array>
#include <cctype>
#include <utility>

#include "link/hex_text.h"

namespace tarvel::cli {
namespace {

// Read in both directions: word to command when parsing, command to word in commandName. The size
// must match the entries: a larger number would leave entries with an empty word, and an empty
// argument would then pass as a command.
constexpr std::array<std::pair<std::string_view, Command>, 6> kCommands{{
    {"ports", Command::Ports},
    {"connect", Command::Connect},
    {"search", Command::Search},
    {"status", Command::Status},
    {"mode", Command::Mode},
    {"print", Command::Print},
}};

// Fills in the message alone; parseCommandLine catches the error and adds the rest. Being
// noreturn, it lets a function that returns a value end with a refusal.
[[noreturn]] void refuse(std::string message) {
    throw UsageError{std::move(message)};
}

// A count of seconds as timeout(1) takes it: a positive decimal number.
std::optional<double> readSeconds(const std::string &text) {
    // Twelve characters at most keep the value below 10^12.
    if (text.empty() || text.size() > 12) return std::nullopt;
    double value = 0;
    // Zero until the point is seen, then the place value of the last digit read. For "2.5" the
    // value is 2, the point sets scale to 1, and the 5 is added as 5 * 0.1. A second point finds
    // scale nonzero and is rejected as a bad character.
    double scale = 0;
    for (const char c : text) {
        if (c == '.' && scale == 0) {
            scale = 1;
        } else if (c >= '0' && c <= '9') {
            if (scale == 0) {
                value = value * 10 + (c - '0');
            } else {
                scale /= 10;
                value += (c - '0') * scale;
            }
        } else {
            return std::nullopt;
        }
    }
    // A point alone passes the loop without any digit; "5." and ".5" are accepted. Zero is
    // returned as a number too, and parseArguments refuses it.
    if (text == ".") return std::nullopt;
    return value;
}

// Reports an unknown word by nullopt instead of throwing, because describeRefusal calls it while a
// refusal is already being built.
std::optional<OutputFormat> knownFormat(const std::string &word) {
    if (word == "text") return OutputFormat::Text;
    if (word == "prometheus") return OutputFormat::Prometheus;
    if (word == "nagios") return OutputFormat::Nagios;
    if (word == "zabbix-lld") return OutputFormat::ZabbixDiscovery;
    return std::nullopt;
}

OutputFormat outputFormat(const std::string &word) {
    if (const std::optional<OutputFormat> format = knownFormat(word)) return *format;
    refuse("--format: «" + word + "» — нужен формат text, prometheus, nagios или zabbix-lld");
}

// The value of option `name` as the parser would take it ("--name value" or "--name=value"),
// the last one given; nullopt when it is not there.
std::optional<std::string> optionValue(const std::vector<std::string> &arguments,
                                       const std::string &name) {
    std::optional<std::string> value;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--") break;
        // The name as the very last argument has no value and leaves an earlier one standing. The
        // "=" in the other test keeps a longer option that begins with the same letters from
        // matching.
        if (arguments[i] == name && i + 1 < arguments.size())
            value = arguments[++i];
        else if (arguments[i].starts_with(name + "="))
            value = arguments[i].substr(name.size() + 1);
    }
    return value;
}

// The refusal with what can still be read from the whole command line: whether it asks for
// JSON, and the first word that names a command.
UsageError describeRefusal(std::string message, const std::vector<std::string> &arguments) {
    // The flags count only when spelled exactly and before "--". The command is looked for in all
    // arguments, since what follows "--" is still a word to the parser.
    UsageError error{std::move(message)};
    for (const std::string &argument : arguments) {
        if (argument == "--") break;
        if (argument == "--json") error.json = true;
        if (argument == "--ascii") error.ascii = true;
        if (argument == "--verbose") error.verbose = true;
    }
    for (const std::string &argument : arguments)
        for (const auto &[word, command] : kCommands)
            if (!error.command && argument == word) error.command = command;
    // A format or file name that is itself what is wrong asks for no file.
    if (const auto word = optionValue(arguments, "--format")) error.format = knownFormat(*word);
    if (const auto file = optionValue(arguments, "--output"); file && !file->empty())
        error.output = file;
    error.port = optionValue(arguments, "--port");
    return error;
}

// The inverse of knownFormat: a new format needs the same word in both.
std::string formatName(OutputFormat format) {
    switch (format) {
    case OutputFormat::Text:
        return "text";
    case OutputFormat::Prometheus:
        return "prometheus";
    case OutputFormat::Nagios:
        return "nagios";
    case OutputFormat::ZabbixDiscovery:
        return "zabbix-lld";
    }
    return {};
}

// Each monitoring form belongs to one command; --output only to the Prometheus file.
void checkFormat(const CliOptions &options) {
    // Text is also the default, so an explicit "--format text" looks the same as no --format and
    // passes with every command and with --json.
    const bool forStatus =
        options.format == OutputFormat::Prometheus || options.format == OutputFormat::Nagios;
    if (forStatus && options.command != Command::Status)
        refuse("--format prometheus и --format nagios — только для команды status");
    // Each form is one answer on standard output: JSON is another, and not beside it.
    if (options.json && options.format != OutputFormat::Text)
        refuse("--json и --format " + formatName(options.format) + " несовместимы");
    if (options.format == OutputFormat::ZabbixDiscovery && options.command != Command::Ports)
        refuse("--format zabbix-lld — только для команды ports");
    // Prometheus has already been tied to status above, so --output is thereby limited to status
    // as well.
    if (options.output && options.format != OutputFormat::Prometheus)
        refuse("--output — только вместе с --format prometheus");
    if (options.ascii && !options.json) refuse("--ascii — только вместе с --json");
}

} // namespace

std::string commandName(Command command) {
    for (const auto &[word, known] : kCommands)
        if (known == command) return std::string(word);
    return {};
}

namespace {

// One pass sorts the arguments into options and words; the command and the combinations are
// checked after it, so their order on the line does not matter. The first bad option from the left
// is therefore reported before a missing or unknown command.
CliOptions parseArguments(const std::vector<std::string> &arguments) {
    CliOptions options;
    std::vector<std::string> words;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
#ifdef _WIN32
        // cmd's own commands show their help for /?.
        if (!optionsEnded && argument == "/?") {
            options.help = true;
            continue;
        }
#endif
        // A lone "-" is a word, as print takes it for standard input. After "--" everything is a
        // word, so "print -- -receipt.txt" names a file that begins with a dash.
        if (optionsEnded || argument == "-" || !argument.starts_with("-")) {
            words.push_back(argument);
            continue;
        }
        // Reached only while options are still open: a second "--" has already been taken as a
        // word above.
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name = argument;
        std::optional<std::string> inlineValue;
        // Split at the first "=", so "--output=a=b" gives the value "a=b". Short options are not
        // split: "-q=1" stays whole and is refused as unknown.
        if (const auto eq = argument.find('=');
            eq != std::string::npos && argument.starts_with("--")) {
            name = argument.substr(0, eq);
            inlineValue = argument.substr(eq + 1);
        }
        // The switches share this: "--json=yes" is refused, not read as true.
        auto flag = [&](bool &target) {
            if (inlineValue) refuse("параметр " + name + " не принимает значения");
            target = true;
        };
        // Takes the next argument as it stands, even one that begins with a dash, which "--trace
        // -" relies on. Advancing i keeps the loop from reading the value again. "--port=" yields
        // an empty string, which counts as a value given, so options that need text check for
        // empty themselves.
        auto value = [&]() -> std::string {
            if (inlineValue) return *inlineValue;
            if (i + 1 >= arguments.size()) refuse("параметру " + name + " нужно значение");
            return arguments[++i];
        };
        if (name == "--port") {
            // An option given twice keeps its last value, the same rule that optionValue follows.
            options.port = value();
        } else if (name == "--speed") {
            options.speed = value();
        } else if (name == "--password") {
            options.password = value();
            // Only checked here; the option keeps the text as typed.
            if (!strictPasswordByte(*options.password))
                refuse("--password: «" + *options.password +
                       "» — не пароль: нужны шестнадцатеричные цифры от 00 до FF");
        } else if (name == "--password-file") {
            options.passwordFile = value();
            if (options.passwordFile->empty()) refuse("--password-file: нужно имя файла");
        } else if (name == "--trace") {
            options.trace = value();
            if (options.trace->empty()) refuse("--trace: нужно имя файла или «-» для stderr");
        } else if (name == "--timeout") {
            const std::string text = value();
            options.timeout = readSeconds(text);
            // An empty optional means the text was no number; zero is a number but no usable
            // deadline.
            if (!options.timeout || *options.timeout <= 0)
                refuse("--timeout: «" + text + "» — нужно число секунд больше нуля");
        } else if (name == "--encoding") {
            std::string encoding = value();
            // The cast matters because tolower is undefined for negative values, which the bytes
            // of non-ASCII text can be.
            for (char &c : encoding)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // Folds the aliases, so that options.encoding holds one of just four names:
            // "Windows-1251" is lowered to "windows-1251" and stored as "cp1251".
            if (encoding == "utf8") encoding = "utf-8";
            if (encoding == "windows-1251") encoding = "cp1251";
            if (encoding == "ibm866") encoding = "cp866";
            if (encoding != "auto" && encoding != "utf-8" && encoding != "cp1251" &&
                encoding != "cp866")
                refuse("--encoding: «" + encoding +
                       "» — нужна кодировка auto, utf-8, cp1251 или cp866");
            options.encoding = encoding;
        } else if (name == "--format") {
            options.format = outputFormat(value());
        } else if (name == "--output") {
            options.output = value();
            if (options.output->empty()) refuse("--output: нужно имя файла");
        } else if (name == "--json") {
            flag(options.json);
        } else if (name == "--ascii") {
            flag(options.ascii);
        } else if (name == "--quiet" || name == "-q") {
            flag(options.quiet);
        } else if (name == "--verbose") {
            flag(options.verbose);
        } else if (name == "--progress") {
            flag(options.progress);
        } else if (name == "--probe") {
            flag(options.probe);
        } else if (name == "--help" || name == "-h") {
            flag(options.help);
        } else if (name == "--version") {
            flag(options.version);
        } else {
            refuse("неизвестный параметр «" + argument + "»");
        }
    }
    // Returned before the checks on the command, so "--help" works alone. A bad option anywhere on
    // the line has still been refused in the loop.
    if (options.help || options.version) return options;
    if (words.empty()) refuse("не указана команда");
    // Needed because options.command starts out as Connect and so cannot show that no word
    // matched.
    bool known = false;
    for (const auto &[word, command] : kCommands)
        if (words[0] == word) options.command = command, known = true;
    if (!known) refuse("неизвестная команда «" + words[0] + "»");
    // Only print takes an argument. words[0] is the command itself, so exactly two words are right
    // here and one for every other command.
    if (options.command == Command::Print) {
        if (words.size() < 2) refuse("print: укажите файл чека или «-» для стандартного ввода");
        if (words.size() > 2) refuse("print: лишний аргумент «" + words[2] + "»");
        options.file = words[1];
    } else if (words.size() > 1) {
        refuse(words[0] + ": лишний аргумент «" + words[1] + "»");
    }
    // The search tries every port and speed itself: a port or speed given would be ignored.
    if (options.command == Command::Search && (options.port || options.speed))
        refuse(std::string("search: ") + (options.port ? "--port" : "--speed") +
               " не нужен — поиск перебирает все порты и скорости сам");
    // Two passwords on one command line: neither is the obvious one.
    if (options.password && options.passwordFile)
        refuse("--password и --password-file: нужен только один из них");
    if (options.probe && options.command != Command::Ports)
        refuse("--probe: только для команды ports");
    // Comes last because its rules compare the format with the command, which must be known by
    // now.
    checkFormat(options);
    return options;
}

} // namespace

CliOptions parseCommandLine(const std::vector<std::string> &arguments) {
    try {
        return parseArguments(arguments);
    } catch (UsageError &error) {
        // Parsing stopped at the first bad argument, so the whole line is read again for what came
        // after it: "--bogus status --json" is still refused as JSON and under the name of status.
        throw describeRefusal(std::move(error.message), arguments);
    }
}

} // namespace tarvel::cli
