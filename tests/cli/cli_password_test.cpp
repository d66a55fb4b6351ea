// Where the register's password comes from when it must not stand in the process list: a file
// only its owner reads, or the environment; and which source wins.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cli/cli_fixture.h"

namespace tarvel::testing {
namespace {

using std::filesystem::perms;

// Adds two helpers to the shared fixture: one puts a password file with an exact mode under
// `root`, the other runs the tool with chosen environment variables laid over the fixture's own.
class CliPasswordTest : public CliTest {
protected:
    // A file holding `text`, with permissions `mode`.
    std::string secretFile(const std::string &name, const std::string &text, perms mode) {
        const std::filesystem::path file = root / name;
        // The temporary stream is destroyed at the end of this statement, so the text is flushed
        // and closed before the mode changes and before the tool reads it. Binary mode keeps
        // "\r\n" as given.
        std::ofstream(file, std::ios::binary) << text;
        // Replaces the whole mode rather than adding bits, so the umask has no say and a test can
        // expect an exact figure such as 0640 in the message.
        std::filesystem::permissions(file, mode);
        return file.string();
    }
    // Entries of `extra` win over the fixture's variables of the same name. The optional is handed
    // on as it is, which keeps `std::nullopt` distinct from an empty string.
    CliResult runWith(const std::vector<std::string> &arguments,
                      const std::map<std::string, std::optional<std::string>> &extra) {
        auto variables = environment();
        for (const auto &[name, value] : extra)
            variables[name] = value;
        return CliProcess(arguments, variables).finish();
    }
};

// Mode 0600. The refusal cases add one bit to it: group read gives 0640, group write 0620, others
// write 0602.
const perms kOwnerOnly = perms::owner_read | perms::owner_write;

TEST_F(CliPasswordTest, TheRegisterGetsThePasswordOfTheSourceThatWins) {
    // The register answers any other password with result 8C: exit 0 says which one it got.
    auto sim = registerOn({"--password", "5A"});
    // Stays in force for every case, so a run that falls back to the settings sends 30 and exits
    // 1.
    writeSettings("[Password]\ndefault=30\n");
    // Lower-case digits, a CR before the line feed and a second line: the file case exits 0 only
    // if none of these spoils the password 5A.
    const std::string right = secretFile("right", "5a\r\nsecond line\n", kOwnerOnly);
    const std::string wrong = secretFile("wrong", "31\n", kOwnerOnly);
    struct Case {
        const char *name;
        std::vector<std::string> options;
        std::optional<std::string> variable; // TARVEL_PASSWORD
        int status;
    };
    // Where 0 is expected, only the source that should win holds 5A, and the lower ones hold 30 or
    // 31. The wrong-file case turns this round: the variable holds 5A, so exit 1 shows there is no
    // falling back to it.
    for (const Case &c : {
             Case{"environment over the settings", {}, "5A", 0},
             Case{"file over the environment", {"--password-file", right}, "31", 0},
             Case{"command line over the environment", {"--password", "5A"}, "31", 0},
             Case{"a wrong file's password is sent", {"--password-file", wrong}, "5A", 1},
             Case{"the settings without either", {}, std::nullopt, 1},
             Case{"an empty variable is none", {}, "", 1},
         }) {
        std::vector<std::string> arguments = c.options;
        arguments.push_back("status");
        const CliResult r = runWith(arguments, {{"TARVEL_PASSWORD", c.variable}});
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
    }
}

TEST_F(CliPasswordTest, ASourceThatHoldsNoSecretPasswordIsRefusedBeforeThePortOpens) {
    // One simulator serves all the cases, so the check after the loop covers every run.
    auto sim = registerOn({});
    struct Case {
        const char *name;
        std::vector<std::string> options;
        std::optional<std::string> variable;
        std::string said; // part of the message on standard error
    };
    // Begins with two hex digits, so reading just the first two characters would wrongly accept
    // it. The tail "secret" is what the output is searched for.
    const std::string secret = "7Fsecret";
    // The files are all written while this list is built, before the first run, so each needs a
    // name of its own.
    for (const Case &c : {
             Case{"readable by all",
                  {"--password-file", secretFile("all", "5A\n", kOwnerOnly | perms::others_read)},
                  std::nullopt,
                  "chmod 600"},
             Case{"readable by the group",
                  {"--password-file", secretFile("group", "5A\n", kOwnerOnly | perms::group_read)},
                  std::nullopt,
                  "(права 0640)"},
             // Whoever may change the file chooses the password sent to the register.
             Case{"writable by the group",
                  {"--password-file",
                   secretFile("group-w", "5A\n", kOwnerOnly | perms::group_write)},
                  std::nullopt,
                  "могут менять группа или все (права 0620)"},
             Case{
                 "writable by all",
                 {"--password-file", secretFile("all-w", "5A\n", kOwnerOnly | perms::others_write)},
                 std::nullopt,
                 "(права 0602)"},
             Case{"far too long to be a password file",
                  {"--password-file", secretFile("huge", std::string(10 << 20, '5'), kOwnerOnly)},
                  std::nullopt,
                  "не прочитан: в нём больше 4096 байт"},
             Case{"missing",
                  {"--password-file", (root / "none").string()},
                  std::nullopt,
                  "не прочитан"},
             Case{"a folder", {"--password-file", root.string()}, std::nullopt, "не прочитан"},
             Case{"no password in the file",
                  {"--password-file", secretFile("text", secret + "\n", kOwnerOnly)},
                  std::nullopt,
                  "первая строка: не пароль"},
             Case{"no password in the variable", {}, secret, "TARVEL_PASSWORD: не пароль"},
             Case{"two on one command line",
                  {"--password", "5A", "--password-file", secretFile("both", "5A", kOwnerOnly)},
                  std::nullopt,
                  "только один"},
         }) {
        std::vector<std::string> arguments = c.options;
        // JSON and verbose output are both switched on, so the search for the secret covers them
        // too.
        arguments.insert(arguments.end(), {"--json", "--verbose", "status"});
        const CliResult r = runWith(arguments, {{"TARVEL_PASSWORD", c.variable}});
        EXPECT_EQ(r.status, 64) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << c.name << ": " << r.err;
        // A secret is never repeated, not even a wrong one.
        EXPECT_EQ((r.out + r.err).find("secret"), std::string::npos) << c.name << ": " << r.err;
    }
    EXPECT_TRUE(sim->bytesReceived().empty()) << "the port was opened";
}

} // namespace
} // namespace tarvel::testing
