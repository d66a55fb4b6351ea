// Usage errors name the bad argument and exit 64 before any port is touched; --help documents
// the exit statuses; --version prints the project's version.
#include <gtest/gtest.h>

#include <algorithm>

#include "cli/cli_fixture.h"
#include "support/case_names.h"

namespace tarvel::testing {
namespace {

// One row of the table below: a command line that must be refused, and the text its refusal has to
// contain.
struct BadArgument {
    const char *name;
    std::vector<std::string> arguments;
    std::string settings; // the settings file, when the bad value is stored there
    std::string named;    // what the message must name
};

class CliBadArgument : public CliTest, public ::testing::WithParamInterface<BadArgument> {};

// Runs one row and checks every side of a refusal: exit status 64, the two output streams and the
// silence on the line. A register is simulated all the same, so that a byte sent to it by mistake
// would show in bytesReceived().
TEST_P(CliBadArgument, IsRefusedWithAMessageNamingIt) {
    const BadArgument &c = GetParam();
    auto sim = registerOn({});
    writeSettings(c.settings);
    const CliResult r = run(c.arguments);
    EXPECT_EQ(r.status, 64);
    // Standard output holds nothing but, when JSON was asked for, the refusal as an object.
    const bool json =
        std::find(c.arguments.begin(), c.arguments.end(), "--json") != c.arguments.end();
    // Only the exact word --json counts. The FlagWithValue row passes --json=yes, so json is false
    // there and standard output must stay empty; the NoCommand row passes --json and must get the
    // object.
    if (json)
        EXPECT_NE(r.out.find("\"code\":\"usage\""), std::string::npos) << r.out;
    else
        EXPECT_EQ(r.out, "");
    // The message is due on standard error with --json as well as without it.
    EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
    // Refused before the port was opened: the register heard nothing.
    EXPECT_TRUE(sim->bytesReceived().empty());
}

// A bad value is looked for in its quotes, as in «96OO», which is spelt with two letters O; where
// the value is empty, missing or not allowed, the option's name is looked for instead. 130 fails
// as hexadecimal because 0x130 is above FF, the largest byte. The two search rows put the refused
// option on either side of the command.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CliBadArgument,
    ::testing::Values(
        BadArgument{"NoCommand", {"--json", "--verbose"}, "", "не указана команда"},
        BadArgument{"UnknownCommand", {"stat"}, "", "«stat»"},
        BadArgument{"UnknownOption", {"--baud", "9600", "status"}, "", "«--baud»"},
        BadArgument{"MissingValue", {"status", "--port"}, "", "--port"},
        BadArgument{"SpeedNotANumber", {"--speed", "96OO", "status"}, "", "«96OO»"},
        BadArgument{"SpeedNegative", {"--speed=-9600", "status"}, "", "«-9600»"},
        BadArgument{"PasswordNotHex", {"--password", "3G", "status"}, "", "«3G»"},
        BadArgument{"PasswordTooBig", {"--password", "130", "mode"}, "", "«130»"},
        BadArgument{"PasswordEmpty", {"--password=", "connect"}, "", "--password"},
        BadArgument{"PrintWithoutFile", {"print"}, "", "print"},
        BadArgument{"ExtraArgument", {"status", "now"}, "", "«now»"},
        BadArgument{"UnknownEncoding", {"--encoding", "koi8-r", "print", "-"}, "", "«koi8-r»"},
        BadArgument{"FlagWithValue", {"--json=yes", "status"}, "", "--json"},
        BadArgument{"EmptyPort", {"--port=", "status"}, "", "--port"},
        BadArgument{"SearchWithPort", {"--port", "COM2", "search"}, "", "--port"},
        BadArgument{"SearchWithSpeed", {"search", "--speed", "9600"}, "", "--speed"},
        BadArgument{"ProbeOutsidePorts", {"--probe", "status"}, "", "--probe"},
        BadArgument{"TimeoutNotANumber", {"--timeout", "5s", "status"}, "", "«5s»"},
        BadArgument{"TimeoutZero", {"--timeout=0", "status"}, "", "«0»"}),
    CaseName{});

// Four spellings of the byte 0x1F, differing in letter case, a leading zero and a trailing H, each
// accepted against a register started with that password.
TEST_F(CliTest, GoodPasswordTextsAreTakenAsThePasswordBoxTakesThem) {
    auto sim = registerOn({"--password", "1F"});
    for (const char *text : {"1F", "1f", "1FH", "01fh"})
        EXPECT_EQ(run({"--password", text, "status"}).status, 0) << text;
}

TEST_F(CliTest, HelpDocumentsTheExitStatusesAndVersionPrintsTheProjectVersion) {
    const CliResult help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    // The spaces around a status are part of the search: "  1 " is not found inside "  128+n ", so
    // each status needs an entry of its own.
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
    // Compared whole, so an extra line or a missing line break fails too.
    EXPECT_EQ(version.out, std::string("tarvel-cli ") + TARVEL_PROJECT_VERSION + "\n");
}

} // namespace
} // namespace tarvel::testing
