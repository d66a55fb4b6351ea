// The contract scripts rely on: each cause of failure has its own exit status and English code,
// every --json object (success and each failure) is valid against the JSON Schema in the
// repository, and the text form exits with the same status.
#include <gtest/gtest.h>
#include <sys/file.h>

#include <functional>

#include "cli/cli_fixture.h"
#include "cli/json_contract.h"
#include "support/case_names.h"

namespace tarvel::testing {
namespace {

using Lines = std::vector<std::string>;

// Holds a port as another program would: open, with the exclusive lock the tool asks for.
class PortHolder {
public:
    explicit PortHolder(const std::string &path)
        : fd_(open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {
        if (fd_ < 0 || flock(fd_, LOCK_EX | LOCK_NB) != 0)
            throw std::runtime_error("cannot hold " + path);
    }
    ~PortHolder() { close(fd_); }
    PortHolder(const PortHolder &) = delete;
    PortHolder &operator=(const PortHolder &) = delete;

private:
    int fd_;
};

// One cause of success or failure. In the tool's arguments "{root}" stands for the test's own
// folder and "{receipt}" for a three-line receipt file in it.
struct Cause {
    const char *name;
    Lines sim; // the register's options; {"none"} for no register
    Lines cli; // the tool's arguments, --json added for the JSON run
    int status;
    const char *code;          // nullptr for success
    std::string settings = {}; // the settings file
    std::string input = {};    // standard input
    // Anything more the case needs while it runs (a file in the port folder, a port held).
    std::function<std::shared_ptr<void>(const std::filesystem::path &root, SimProcess *)> arrange =
        {};
};

class CliContractTest : public CliTest {
protected:
    std::string receipt(const std::string &text) {
        const std::string path = (root / "receipt.txt").string();
        std::ofstream(path) << text;
        return path;
    }
    JsonContract contract;
};

class CliContractCause : public CliContractTest, public ::testing::WithParamInterface<Cause> {};

// The cause in both forms: the exit status, and in JSON the same status and its code, a message
// exactly when it failed, and the object valid against the schema.
TEST_P(CliContractCause, HasItsExitStatusAndCodeInBothForms) {
    const Cause &c = GetParam();
    const std::string threeLines = receipt("one\ntwo\nthree\n");
    Lines cli;
    for (std::string argument : c.cli) {
        if (argument == "{receipt}") argument = threeLines;
        if (const auto at = argument.find("{root}"); at != std::string::npos)
            argument.replace(at, 6, root.string());
        cli.push_back(argument);
    }
    // Each form meets a register of its own: some count their probes and printed lines.
    enum class Form { Text, Json, JsonVerbose };
    for (const Form form : {Form::Text, Form::Json, Form::JsonVerbose}) {
        const bool json = form != Form::Text;
        SCOPED_TRACE(form == Form::Text ? "text" : form == Form::Json ? "--json" : "--verbose");
        std::filesystem::remove_all(root / "ports");
        std::filesystem::create_directories(root / "ports");
        std::unique_ptr<SimProcess> sim;
        if (c.sim != Lines{"none"}) sim = registerOn(c.sim);
        const std::shared_ptr<void> arranged = c.arrange ? c.arrange(root, sim.get()) : nullptr;
        writeSettings(c.settings);
        Lines arguments = cli;
        if (json) arguments.insert(arguments.begin(), "--json");
        if (form == Form::JsonVerbose) arguments.insert(arguments.begin(), "--verbose");
        const CliResult r = run(arguments, c.input);
        EXPECT_EQ(r.status, c.status) << r.out << r.err;
        // What the register did not say itself goes to standard error, in text and when asked
        // for beside the JSON; without --verbose the JSON is all there is, on standard output
        // alone, since an agent may read both streams as one.
        const bool registerSaidIt = c.code == nullptr || r.status <= 3;
        if (form == Form::Json) {
            EXPECT_EQ(r.err, "");
        } else if (!registerSaidIt) {
            EXPECT_FALSE(r.err.empty());
        }
        if (!json) {
            EXPECT_TRUE(r.out.empty() || r.out[0] != '{') << r.out;
            continue;
        }
        const nlohmann::json object = contract.record(c.name, r.out);
        if (!object.is_object()) continue;
        EXPECT_EQ(object["exitStatus"], c.status);
        EXPECT_EQ(object["code"], c.code ? nlohmann::json(c.code) : nlohmann::json());
        EXPECT_EQ(object["message"].is_string(), c.code != nullptr) << r.out;
    }
}

// The register's answers.
INSTANTIATE_TEST_SUITE_P(
    Answers, CliContractCause,
    ::testing::Values(
        Cause{"StatusReady", {}, {"status"}, 0, nullptr},
        Cause{"ConnectReady", {}, {"connect"}, 0, nullptr},
        Cause{"ModeAnswered", {"--mode-reply", "23"}, {"mode"}, 0, nullptr},
        Cause{"SearchFound", {"--speed", "2400"}, {"search"}, 0, nullptr},
        Cause{"PrintDone", {}, {"print", "{receipt}"}, 0, nullptr},
        Cause{"PortsListed", {}, {"ports"}, 0, nullptr},
        Cause{"PortsProbed", {}, {"ports", "--probe"}, 0, nullptr},
        Cause{"ResultCode", {"--status-result", "67"}, {"status"}, 1, "register_error"},
        Cause{"ConnectResultCode", {"--status-result", "8C"}, {"connect"}, 1, "register_error"},
        // "No paper" on line 2 outranks the busy line 1.
        Cause{"PrintNoPaperOverBusy",
              {"--probe-at", "1=nak", "--print-result-at", "1=67"},
              {"print", "{receipt}"},
              1,
              "register_error"},
        Cause{"PrintBusy", {"--probe-at", "2=nak"}, {"print", "{receipt}"}, 2, "register_busy"},
        Cause{"StatusBusy", {"--probe", "nak"}, {"status"}, 2, "register_busy"},
        Cause{"ModeBusy", {"--probe", "nak"}, {"mode"}, 2, "register_busy"},
        Cause{"ConnectSilent", {"--probe", "silent"}, {"connect"}, 3, "no_link"},
        Cause{"StatusCutShort", {"--fault", "cut-reply=5"}, {"status"}, 3, "incomplete_reply"},
        Cause{"PrintRefusedCharacter", {}, {"print", "-"}, 65, "bad_input", "", "итог\tуслуга\n"}),
    CaseName{});

// The refusals: what the tool would not do, and why.
INSTANTIATE_TEST_SUITE_P(
    Refusals, CliContractCause,
    ::testing::Values(
        Cause{"UnknownCommand", {"none"}, {"stat"}, 64, "usage"},
        Cause{"UnknownOption", {"none"}, {"status", "--baud", "9600"}, 64, "usage"},
        Cause{"BadSpeed", {"none"}, {"--speed", "fast", "status"}, 64, "usage"},
        Cause{"BadPassword", {"none"}, {"--password", "130", "mode"}, 64, "usage"},
        Cause{"EmptyPort", {"none"}, {"--port=", "connect"}, 64, "usage"},
        Cause{"SearchWithSpeed", {"none"}, {"--speed", "9600", "search"}, 64, "usage"},
        Cause{"ReceiptMissing", {"none"}, {"print", "{root}/missing.txt"}, 66, "no_input"},
        Cause{"ReceiptEmpty", {"none"}, {"print", "-"}, 66, "no_input"},
        Cause{"PortMissing", {"none"}, {"--port", "COM4", "status"}, 69, "port_missing"},
        Cause{"PrintPortMissing",
              {"none"},
              {"--port", "COM4", "print", "{receipt}"},
              69,
              "port_missing"},
        Cause{"NoPortsAtAll", {"none"}, {"ports"}, 69, "port_missing"},
        Cause{"NotASerialLine",
              {"none"},
              {"--port", "COM3", "connect"},
              69,
              "not_a_serial_line",
              "",
              "",
              [](const std::filesystem::path &root, SimProcess *) {
                  std::ofstream(root / "ports" / "COM3") << "a plain file";
                  return std::shared_ptr<void>();
              }},
        Cause{"TraceCannotBeCreated",
              {},
              {"--trace", "{root}/no/trace.log", "status"},
              73,
              "trace_file"},
        Cause{"PortBusy",
              {},
              {"status"},
              75,
              "port_busy",
              "",
              "",
              [](const std::filesystem::path &, SimProcess *sim) {
                  return std::shared_ptr<void>(std::make_shared<PortHolder>(sim->portPath()));
              }},
        Cause{"StoredSpeedBad", {}, {"status"}, 78, "bad_settings", "[Skor]\nskt=abc\n"},
        Cause{"StoredPortEmpty", {}, {"mode"}, 78, "bad_settings", "[Port]\nprt=\n"},
        // The search never reads the stored speed, so a bad one does not stop it.
        Cause{"SearchIgnoresStoredSpeed",
              {"--speed", "2400"},
              {"search"},
              0,
              nullptr,
              "[Skor]\nskt=abc\n"},
        Cause{"Timeout",
              {"--fault", "silent-after-frame"},
              {"--timeout", "0.5", "status"},
              124,
              "timeout"}),
    CaseName{});

class CliContractKeys : public CliContractTest, public ::testing::WithParamInterface<Lines> {};

// The keys of a command do not depend on its outcome: a success and a failure of each command
// have exactly the same keys, at the top and in nested objects.
TEST_P(CliContractKeys, AreTheSameInSuccessAndFailure) {
    Lines command = GetParam();
    if (command[0] == "print") command.push_back(receipt("one\n"));
    auto keys = [](const nlohmann::json &object) {
        Lines names;
        for (const auto &[key, value] : object.items())
            names.push_back(key);
        return names;
    };
    nlohmann::json success;
    {
        auto sim = registerOn({"--speed", "2400"});
        Lines arguments = {"--json", "--speed", "2400"};
        if (command[0] == "search" || command[0] == "ports")
            arguments.pop_back(), arguments.pop_back();
        arguments.insert(arguments.end(), command.begin(), command.end());
        success = contract.record(command[0] + "-success", run(arguments).out);
        EXPECT_EQ(success["code"], nlohmann::json()) << success.dump();
    }
    // No register: the search would try all 63 steps, so its deadline ends it.
    Lines arguments = {"--json", "--timeout", "0.3"};
    arguments.insert(arguments.end(), command.begin(), command.end());
    const nlohmann::json failure = contract.record(command[0] + "-failure", run(arguments).out);
    EXPECT_TRUE(failure["code"].is_string()) << failure.dump();
    EXPECT_EQ(keys(success), keys(failure));
    Lines usage = arguments;
    usage.push_back("--no-such-option");
    const nlohmann::json refused = contract.record(command[0] + "-usage", run(usage).out);
    EXPECT_EQ(refused["code"], "usage");
    EXPECT_EQ(keys(success), keys(refused));
}

// The receipt file of "print" is added by the case.
INSTANTIATE_TEST_SUITE_P(Commands, CliContractKeys,
                         ::testing::Values(Lines{"status"}, Lines{"connect"}, Lines{"mode"},
                                           Lines{"search"}, Lines{"print"}, Lines{"ports"}),
                         [](const auto &info) { return info.param[0]; });

// Search names each port it could not open, and why, once per port.
TEST_F(CliContractTest, SearchReportsEachPortItCouldNotOpen) {
    auto held = registerOn({}, "COM1");
    auto sim = registerOn({"--speed", "2400"}, "COM2");
    const PortHolder holder(held->portPath());
    const CliResult text = run({"search"});
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(outputLines(text.err).size(), 1u) << text.err;
    EXPECT_NE(text.err.find("занят другой программой"), std::string::npos) << text.err;

    const CliResult r = run({"--json", "search"});
    const nlohmann::json object = contract.record("search-failures", r.out);
    EXPECT_EQ(object["port"], "COM2");
    EXPECT_EQ(object["speed"], 2400);
    ASSERT_EQ(object["failures"].size(), 1u) << r.out;
    EXPECT_EQ(object["failures"][0]["port"], "COM1");
    EXPECT_EQ(object["failures"][0]["code"], "port_busy");
}

TEST_F(CliContractTest, NumbersAreNumbersAndTheClockIsIso8601) {
    auto sim = registerOn({"--date", "250301", "--time", "0705", "--mode", "23", "--shifts", "1234",
                           "--status-result", "67"});
    const nlohmann::json status = contract.record("status", run({"--json", "status"}).out);
    EXPECT_EQ(status["speed"], 115200);
    EXPECT_EQ(status["resultCode"], 0x67);
    EXPECT_EQ(status["mode"], 0x23);
    EXPECT_EQ(status["shifts"], 1234);
    EXPECT_EQ(status["dateTime"], "2025-03-01T07:05:00");
    EXPECT_EQ(status["serial"], "00012345");
    EXPECT_EQ(status["blocked"], false);
    EXPECT_TRUE(status["blockedReason"].is_null());
}

// A register that answers yet takes no sale says so in the JSON, as in the Nagios and
// Prometheus forms, with the mode in words, so a Zabbix trigger needs no table of modes; a
// register whose mode is unknown (no reply) is neither.
TEST_F(CliContractTest, ABlockingModeIsNamedInTheJson) {
    {
        auto sim = registerOn({"--mode", "B7"});
        const nlohmann::json status =
            contract.record("blocked status", run({"--json", "status"}).out);
        EXPECT_EQ(status["blocked"], true);
        EXPECT_EQ(status["blockedReason"],
                  "Дополнительный.ККМ заблокирована при вводе даты, меньшей даты последней "
                  "записи ФП");
        const nlohmann::json connect =
            contract.record("blocked connect", run({"--json", "connect"}).out);
        EXPECT_EQ(connect["status"]["blocked"], true) << connect;
    }
    const nlohmann::json silent = contract.record("no register", run({"--json", "status"}).out);
    EXPECT_TRUE(silent["blocked"].is_null());
    EXPECT_TRUE(silent["blockedReason"].is_null());
}

} // namespace
} // namespace tarvel::testing
