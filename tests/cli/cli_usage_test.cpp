// Usage errors name the bad argument and exit 64 before any port is touched; --help documents
// the exit statuses; --version prints the project's version.
#include <gtest/gtest.h>

#include <algorithm>

#include "cli/cli_fixture.h"

namespace tarvel::testing {
namespace {

struct BadArgument {
    const char *name;
    std::vector<std::string> arguments;
    std::string settings; // the settings file, when the bad value is stored there
    std::string named;    // what the message must name
};

TEST_F(CliTest, ABadArgumentIsRefusedWithAMessageNamingIt) {
    const BadArgument cases[] = {
        {"NoCommand", {"--json"}, "", "не указана команда"},
        {"UnknownCommand", {"stat"}, "", "«stat»"},
        {"UnknownOption", {"--baud", "9600", "status"}, "", "«--baud»"},
        {"MissingValue", {"status", "--port"}, "", "--port"},
        {"SpeedNotANumber", {"--speed", "96OO", "status"}, "", "«96OO»"},
        {"SpeedNegative", {"--speed=-9600", "status"}, "", "«-9600»"},
        {"PasswordNotHex", {"--password", "3G", "status"}, "", "«3G»"},
        {"PasswordTooBig", {"--password", "130", "mode"}, "", "«130»"},
        {"PasswordEmpty", {"--password=", "connect"}, "", "--password"},
        {"PrintWithoutFile", {"print"}, "", "print"},
        {"ExtraArgument", {"status", "now"}, "", "«now»"},
        {"UnknownEncoding", {"--encoding", "koi8-r", "print", "-"}, "", "«koi8-r»"},
        {"FlagWithValue", {"--json=yes", "status"}, "", "--json"},
        {"EmptyPort", {"--port=", "status"}, "", "--port"},
        {"SearchWithPort", {"--port", "COM2", "search"}, "", "--port"},
        {"SearchWithSpeed", {"search", "--speed", "9600"}, "", "--speed"},
        {"ProbeOutsidePorts", {"--probe", "status"}, "", "--probe"},
        {"TimeoutNotANumber", {"--timeout", "5s", "status"}, "", "«5s»"},
        {"TimeoutZero", {"--timeout=0", "status"}, "", "«0»"},
    };
    auto sim = registerOn({});
    for (const BadArgument &c : cases) {
        writeSettings(c.settings);
        const CliResult r = run(c.arguments);
        EXPECT_EQ(r.status, 64) << c.name;
        // Standard output holds nothing but, when JSON was asked for, the refusal as an object.
        const bool json =
            std::find(c.arguments.begin(), c.arguments.end(), "--json") != c.arguments.end();
        if (json)
            EXPECT_NE(r.out.find("\"code\":\"usage\""), std::string::npos)
                << c.name << ": " << r.out;
        else
            EXPECT_EQ(r.out, "") << c.name;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << c.name << ": " << r.err;
    }
    // Refused before the port was opened: the register heard nothing.
    EXPECT_TRUE(sim->bytesReceived().empty());
}

TEST_F(CliTest, GoodPasswordTextsAreTakenAsThePasswordBoxTakesThem) {
    auto sim = registerOn({"--password", "1F"});
    for (const char *text : {"1F", "1f", "1FH", "01fh"})
        EXPECT_EQ(run({"--password", text, "status"}).status, 0) << text;
}

TEST_F(CliTest, HelpDocumentsTheExitStatusesAndVersionPrintsTheProjectVersion) {
    const CliResult help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char *text :
         {"ports",   "connect",    "search",     "status",       "mode",       "print",
          "--json",  "--trace",    "--quiet",    "-q",           "--progress", "--timeout",
          "--probe", "--encoding", "--help, -h", "--name=value", "«--»",       "00-FF",
          "cp866",   "UTF-16",     "--ascii",    "  0 ",         "  1 ",       "  2 ",
          "  3 ",    "  64 ",      "  65 ",      "  66 ",        "  69 ",      "  73 ",
          "  74 ",   "  75 ",      "  77 ",      "  78 ",        "  124 ",     "  128+n "})
        EXPECT_NE(help.out.find(text), std::string::npos) << text;
    const CliResult version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("tarvel-cli ") + TARVEL_PROJECT_VERSION + "\n");
}

} // namespace
} // namespace tarvel::testing
