// tarvel-cli's commands against the simulated register: the window's texts, the JSON fields and
// the exit status of each outcome.
#include <gtest/gtest.h>

#include <chrono>

#include "cli/cli_fixture.h"

namespace tarvel::testing {
namespace {

using Lines = std::vector<std::string>;

// The five status lines in the middle of a full text report; connect and search put the panel text
// before them and the result text and model after. They fit a register left at its own date, time,
// serial, shift and mode settings, so a test that passes any of those needs its own expectation.
// The StatusReady case spells out the same text as one string and has to change together with this
// list.
const Lines kStatusLines = {"Режим ФР -01", "Дата  31.12.24", "Время  23-59", "Зав.номер  00012345",
                            "Количество смен -  0042"};

// Takes the first list by value, so the shared status lines stay untouched when they are passed in
// and calls can be nested.
Lines concat(Lines a, const Lines &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The whole output is compared, so order and count matter: one panel line, five status lines, then
// the result and the model make eight. The speed in the panel line is the one given to both sides;
// the register hears nothing at another speed.
TEST_F(CliTest, ConnectShowsPanelOneAndTheStatusOfAReadyRegister) {
    auto sim = registerOn({"--speed", "9600"});
    const CliResult r = run({"--port", "COM1", "--speed", "9600", "connect"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(outputLines(r.out),
              concat(concat({"ФР готов к работе.Скорость - 9600"}, kStatusLines),
                     {"00-Ошибок нет", "ТАРВЕЛ-Б2"}));
}

// The same answers as in text, but typed: the mode is 1 instead of 01, the shift count 42 instead
// of 0042, and date and time are joined into one ISO value. The serial stays a string, which keeps
// leading zeros.
TEST_F(CliTest, ConnectAsJsonCarriesTheProbeTheResultCodeAndEachStatusField) {
    auto sim = registerOn({"--speed", "9600", "--model", "0E", "--serial", "87654321"});
    const CliResult r = run({"--json", "--speed", "9600", "connect"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The object must fit on a single line, so a script can read it line by line.
    EXPECT_EQ(outputLines(r.out).size(), 1u);
    // Fields are looked up as substrings, so their order and any further fields are left open.
    for (const char *field :
         {"\"command\":\"connect\"", "\"probeAnswer\":\"06\"",
          "\"panel\":\"ФР готов к работе.Скорость - 9600\"", "\"resultCode\":0",
          "\"resultText\":\"00-Ошибок нет\"", "\"serial\":\"87654321\"",
          "\"dateTime\":\"2024-12-31T23:59:00\"", "\"mode\":1", "\"shifts\":42",
          "\"modelCode\":\"0E\"", "\"model\":\"ТАРВЕЛ-А1\"", "\"exitStatus\":0", "\"code\":null"})
        EXPECT_NE(r.out.find(field), std::string::npos) << field << " in " << r.out;
}

// Each outcome of a query, in both output forms: what the register does, the exit status, the
// text that must be printed and a JSON field that must be there.
struct Outcome {
    // Becomes part of the test's name, so it must be unique in the suite and hold only characters
    // GoogleTest accepts there.
    const char *name;
    // An empty list starts no register at all, as in MissingPort; a case that wants a plain
    // register still has to pass an option.
    std::vector<std::string> sim;
    // Given without --json, which the test adds itself for the second run.
    std::vector<std::string> cli;
    int status;
    std::string text;
    std::string json;
};

class CliOutcomeTest : public CliTest, public ::testing::WithParamInterface<Outcome> {};

// One register serves both runs, text first, and its counters of probes and frames run on between
// them. A case therefore needs options that act on every probe or frame; one tied to the first
// probe would change only the text run.
TEST_P(CliOutcomeTest, ExitStatusTextAndJsonAgree) {
    const Outcome &c = GetParam();
    std::unique_ptr<SimProcess> sim;
    if (!c.sim.empty()) sim = registerOn(c.sim);
    for (bool json : {false, true}) {
        std::vector<std::string> arguments = c.cli;
        if (json) arguments.insert(arguments.begin(), "--json");
        const CliResult r = run(arguments);
        EXPECT_EQ(r.status, c.status) << (json ? "json " : "text ") << r.out << r.err;
        const std::string &expected = json ? c.json : c.text;
        EXPECT_NE(r.out.find(expected), std::string::npos) << expected << " in " << r.out;
        // The text must not fall back on the generic error word. The success text "00-Ошибок нет"
        // passes, since it has a different ending and does not contain that word.
        if (!json) {
            EXPECT_EQ(r.out.find("Ошибка"), std::string::npos) << r.out;
        }
        if (json) {
            EXPECT_NE(r.out.find("\"exitStatus\":" + std::to_string(c.status)), std::string::npos);
        }
    }
}

// Codes are hexadecimal in the register's options and in text but decimal in JSON: 8C becomes 140,
// 67 becomes 103 and 16 becomes 22. Status 1 means the register returned an error code, 2 that it
// answered the probe with NAK, 3 that no complete answer came, and 69 that the port does not
// exist. In the mode command the second reply byte is the mode itself, so 67 there ends with
// status 0, while the same byte in a status reply is "no paper" and ends with 1.
INSTANTIATE_TEST_SUITE_P(
    Queries, CliOutcomeTest,
    ::testing::Values(
        Outcome{"StatusReady",
                {"--speed", "9600"},
                {"--speed", "9600", "status"},
                0,
                "Режим ФР -01\nДата  31.12.24\nВремя  23-59\nЗав.номер  00012345\n"
                "Количество смен -  0042\n00-Ошибок нет\nТАРВЕЛ-Б2\n",
                "\"resultCode\":0"},
        Outcome{"StatusOtherCode",
                {"--status-result", "67"},
                {"status"},
                1,
                "67-Нет бумаги\n",
                "\"code\":\"register_error\",\"message\":\"67-Нет бумаги\""},
        Outcome{"WrongPassword",
                {"--password", "1F"},
                {"--password", "30", "status"},
                1,
                "8C-Неверный пароль. Укажите пароль параметром --password\n",
                "\"resultCode\":140"},
        Outcome{"StatusBusy",
                {"--probe", "nak"},
                {"status"},
                2,
                "ФР занят.Скорость - 115200\n",
                "\"code\":\"register_busy\""},
        Outcome{"ConnectBusy",
                {"--probe", "nak"},
                {"connect"},
                2,
                "ФР занят.Скорость - 115200\n",
                "\"panel\":\"ФР занят.Скорость - 115200\""},
        Outcome{"ConnectSilent",
                {"--probe", "silent"},
                {"connect"},
                3,
                "Нет связи\n",
                "\"code\":\"no_link\""},
        Outcome{
            "MissingPort",
            {},
            {"--port", "COM5", "status"},
            69,
            "Нет связи\n",
            "\"code\":\"port_missing\",\"message\":\"Порт «COM5» не найден на этом компьютере\""},
        // The reply byte is the mode, shown as the mode's text: never "01-Ошибка", and any mode
        // is an answer.
        Outcome{"ModeAnswered",
                {"--mode-reply", "01"},
                {"mode"},
                0,
                "Регистрация.Ожидание команды\n",
                "\"mode\":1"},
        Outcome{"ModeThatLooksLikeNoPaper",
                {"--mode-reply", "67"},
                {"mode"},
                0,
                "Дополнительный.Ввод времени после замены ядра\n",
                "\"mode\":103,\"modeText\":\"Дополнительный.Ввод времени после замены ядра\""},
        Outcome{"ModeUnknown",
                {"--mode-reply", "16"},
                {"mode"},
                0,
                "Неизвестный режим 16\n",
                "\"mode\":22,\"modeText\":null"},
        // A reply broken off is no answer: the window's texts, but not a success.
        Outcome{"StatusCutShort",
                {"--fault", "cut-reply=5"},
                {"status"},
                3,
                "Нет данных от ФР\n",
                "\"complete\":false"},
        Outcome{"ModeWithoutEtx",
                {"--fault", "no-etx"},
                {"mode"},
                3,
                "Регистрация.Ожидание команды\n",
                "\"code\":\"incomplete_reply\""},
        Outcome{"ModeBusy",
                {"--probe", "nak"},
                {"mode"},
                2,
                "ФР занят.Скорость - 115200\n",
                "\"ran\":false"}),
    [](const auto &info) { return std::string(info.param.name); });

// The reply reader waits out fifty reads here, each on a shortened input time-out (the window's
// fault table keeps the real one); the run's time shows the shortened figure was taken.
TEST_F(CliTest, NoReplyAfterTheFrameIsNoLink) {
    // This fault lets the register answer the probe but return before it acknowledges the frame.
    // Hence the command counts as run while the reply stays empty, unlike a busy register, where
    // it never ran.
    auto sim = registerOn({"--fault", "silent-after-frame"});
    // Has to be set before the run starts, as the tool gets it from its environment.
    lineTimings = "input=20";
    const auto start = std::chrono::steady_clock::now();
    const CliResult r = run({"--json", "status"});
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    // The limit is 51 × 0.2 s = 10.2 s, less 2 s of margin, so 8.2 s. It covers the start of the
    // process as well as the waiting.
    EXPECT_LT(took.count(), 51 * 0.2 - 2) << "the real input time-out was waited out";
    EXPECT_EQ(r.status, 3);
    for (const char *field : {"\"ran\":true", "\"replyHex\":\"\"", "\"resultCode\":null",
                              "\"resultText\":\"Нет ответа от ФР-Ошибка\"", "\"exitStatus\":3",
                              "\"code\":\"no_link\"", "\"complete\":false"})
        EXPECT_NE(r.out.find(field), std::string::npos) << field << " in " << r.out;
}

// A misspelt test setting must not leave a run waiting on the register's own timings unnoticed.
TEST_F(CliTest, AMalformedLineTimingsVariableIsAUsageError) {
    // Two swapped letters make an unknown key. No register is started, so status 64 instead of the
    // 69 of a missing port also shows that the variable is checked before the port is looked for.
    lineTimings = "inptu=20";
    const CliResult r = run({"connect"});
    EXPECT_EQ(r.status, 64);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("TARVEL_LINE_TIMINGS"), std::string::npos) << r.err;
}

// The panel text alone is the same as for a silent register, which exits with 3; the status and
// the message on standard error tell the two apart.
TEST_F(CliTest, AMissingPortSaysWhyOnStandardError) {
    const CliResult r = run({"--port", "COM5", "connect"});
    EXPECT_EQ(r.status, 69);
    EXPECT_EQ(r.out, "Нет связи\n");
    EXPECT_NE(r.err.find("Порт «COM5» не найден на этом компьютере"), std::string::npos) << r.err;
}

// The register listens at 4800 only, so the first step, at 2400, gets no answer and the second
// finds it. Exactly two progress lines also prove that the search stops there and does not go on
// through all 63 steps.
TEST_F(CliTest, SearchFindsTheRegisterAndReportsEachStepOnStandardError) {
    auto sim = registerOn({"--speed", "4800"});
    const CliResult r = run({"--progress", "search"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(outputLines(r.out), concat(concat({"COM1", "ФР готов.Скорость - 4800"}, kStatusLines),
                                         {"00-Ошибок нет", "ТАРВЕЛ-Б2"}));
    EXPECT_EQ(outputLines(r.err),
              (Lines{"Поиск ФР: шаг 1 из 63 — COM1, 2400", "Поиск ФР: шаг 2 из 63 — COM1, 4800"}));

    // No progress unless standard error is a terminal or it is asked for; --quiet wins.
    for (const Lines &arguments :
         {Lines{"--json", "search"}, Lines{"-q", "--progress", "search"}}) {
        // The first list does not ask for progress and the second asks for it together with -q;
        // both must leave standard error empty.
        const CliResult silent = run(arguments);
        EXPECT_EQ(silent.status, 0);
        EXPECT_EQ(silent.err, "") << arguments[0];
    }
    // Being quiet must not cost the result: the JSON still names the port and speed found.
    const CliResult quiet = run({"--quiet", "--json", "search"});
    EXPECT_EQ(quiet.status, 0);
    for (const char *field : {"\"found\":true", "\"port\":\"COM1\"", "\"speed\":4800",
                              "\"panel\":\"ФР готов.Скорость - 4800\"", "\"resultCode\":0"})
        EXPECT_NE(quiet.out.find(field), std::string::npos) << field << " in " << quiet.out;
}

// A NAK to the probe is enough to end the search. The output is just the port and the panel text,
// with no status lines, because a busy register is sent no command.
TEST_F(CliTest, SearchReportsABusyRegisterWhereItFoundIt) {
    auto sim = registerOn({"--speed", "2400", "--probe", "nak"});
    const CliResult r = run({"-q", "search"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "COM1\nФР занят.Скорость - 2400\n");
}

// No port, speed or password is passed, so the tool can reach this register only through the file.
// The password is stored in lower case and the speed in quotes here, and without quotes further
// down; each form must be understood.
TEST_F(CliTest, DefaultsComeFromTheWindowsSettingsFile) {
    auto sim = registerOn({"--speed", "19200", "--password", "1F"}, "COM2");
    writeSettings("[Password]\ndefault=1f\n\n[Port]\nprt=COM2\n\n[Skor]\nskt=\"19200\"\n");
    const CliResult r = run({"status"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("00-Ошибок нет"), std::string::npos);
    // Without a stored password the factory one, 30, is sent and refused.
    writeSettings("[Port]\nprt=COM2\n[Skor]\nskt=19200\n");
    // Status 1 means the register itself refused the password, so the port and speed from the file
    // were still right.
    EXPECT_EQ(run({"status"}).status, 1);
}

TEST_F(CliTest, APortMappingInTheSettingsFileNamesTheDevice) {
    auto sim = registerOn({}, "register");
    // The device path is known only once the register runs, so the file is written after it
    // starts.
    writeSettings("[Ports]\nCOM7=" + sim->portPath() + "\n");
    // Started directly with its own environment: no port folder is given, which leaves the [Ports]
    // entry as the way from COM7 to the device.
    CliProcess process(
        {"--port", "COM7", "status"},
        {{"TARVEL_PORT_DIR", std::nullopt}, {"XDG_CONFIG_HOME", (root / "config").string()}});
    const CliResult r = process.finish();
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}

// The tool's --probe opens each port to test it, and is unrelated to the register's option of the
// same name.
TEST_F(CliTest, PortsListsEachNameWithItsDeviceAndWhetherItOpens) {
    auto sim = registerOn({}, "COM2");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // tool runs.
    std::ofstream(root / "ports" / "COM3") << "not a terminal";
    // Without --probe nothing is opened: the register hears nothing, not even the lines' rise.
    const CliResult listed = run({"ports"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_NE(listed.out.find("COM2: " + sim->portPath()), std::string::npos) << listed.out;
    EXPECT_EQ(listed.out.find("открывается"), std::string::npos) << listed.out;
    const CliResult r = run({"--probe", "ports"});
    EXPECT_EQ(r.status, 0) << r.err;
    const Lines lines = outputLines(r.out);
    // Must stop the test on failure, because the lines are indexed below. Names without a device
    // are listed too, so COM2 is at index 1 and COM3 at index 2.
    ASSERT_EQ(lines.size(), 9u) << r.out;
    EXPECT_TRUE(lines[0].starts_with("COM1: ")) << lines[0];
    EXPECT_NE(lines[1].find(sim->portPath()), std::string::npos) << lines[1];
    EXPECT_TRUE(lines[1].ends_with("; открывается")) << lines[1];
    EXPECT_NE(lines[2].find("не последовательный порт"), std::string::npos) << lines[2];

    // Here --probe follows the command, while above it came first; both places must work.
    const CliResult json = run({"--json", "ports", "--probe"});
    EXPECT_NE(json.out.find("\"name\":\"COM2\""), std::string::npos);
    EXPECT_NE(json.out.find("\"opens\":true"), std::string::npos);

    // Comes last, as it removes the entries the checks above rely on. With the folder present but
    // empty, listing ports fails with the status of a missing port.
    std::filesystem::remove_all(root / "ports");
    std::filesystem::create_directories(root / "ports");
    EXPECT_EQ(run({"ports"}).status, 69);
}

} // namespace
} // namespace tarvel::testing
