// Whole exchanges on a scripted serial port: the order of their steps, what they return, their
// progress reports, and how they stop.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "exchanges/connect_exchange.h"
#include "exchanges/port_search.h"
#include "exchanges/print_job.h"
#include "exchanges/short_command.h"
#include "link/command_frame.h"
#include "link/control_bytes.h"
#include "link/result_codes.h"
#include "link/stop_signal.h"
#include "printing/line_markup.h"
#include "queries/mode_decoding.h"
#include "queries/status_decoding.h"
#include "support/scripted_serial_port.h"

namespace tarvel {
namespace {

using namespace ctl;
using test::ReadEvent;
using test::ScriptedSerialPort;
using test::scriptOf;
using Bytes = std::vector<std::uint8_t>;

// The exchanges and the expected frames are both built with this value, so a test that compares
// port.sent compares like with like.
constexpr std::uint8_t kPassword = 0x30;

// The register's side of one command: acknowledge, announce, a reply frame, checksum, EOT.
std::vector<ReadEvent> replyWith(std::vector<ReadEvent> body) {
    // The checksum is a fixed 0x5A, not worked out from the body. The replyHex the tests expect
    // runs from STX to ETX and leaves out the checksum and EOT: the body {0x00, 0x02} comes back
    // as "02000203".
    return scriptOf({{ACK, ENQ, STX}, body, {ETX, 0x5A, EOT}});
}

// What the tool sends around one reply: EOT after the ACK, ACK after the ENQ, ACK at the end.
Bytes shortFrame(std::uint8_t command) {
    // The bytes are copied into a vector before this local buffer ends, so the result stays valid
    // even if the frame is a view into it.
    CommandBuffer buffer{};
    const ShortFrame frame = buildShortCommandFrame(kPassword, command, buffer);
    return {frame.begin(), frame.end()};
}

// Takes its first argument by value, so a shared constant can be passed without being changed, and
// calls can be nested to spell out a whole conversation: probe, frame, handshake.
Bytes append(Bytes a, const Bytes &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Sent after a command frame when its reply arrives whole. An exchange stopped while it waits for
// the ENQ gets no further than the first of these bytes.
const Bytes kHandshake = {EOT, ACK, ACK};

// A search visits up to 63 port and speed pairs, so its pause is set to zero to keep the tests
// quick. The other timings keep their defaults.
ExchangeContext quickContext() {
    ExchangeContext context;
    context.timings.searchPauseMs = 0;
    return context;
}

// The connect and the status query each send an ENQ of their own, so a ready register needs two
// ACKs before its reply, and the expected bytes begin with two ENQs.
TEST(ConnectExchange, ReadyRegisterIsAskedItsStatus) {
    ScriptedSerialPort port;
    // The connect's probe, then the status query's own probe and its reply.
    port.scripts[{"COM1", 9600}] = scriptOf({{ACK, ACK}, replyWith({0x00, 0x1B})});
    std::vector<ExchangeProgress::Kind> reports;
    ExchangeContext context = quickContext();
    // The callback holds a reference to the vector, so the vector has to outlive the run.
    context.onProgress = [&](const ExchangeProgress &p) { reports.push_back(p.kind); };

    const ConnectResult result = runConnect(port, {"COM1", 9600, "9600", kPassword}, context);

    EXPECT_TRUE(result.opened);
    // The probe's answer is shown as two hex digits: ACK is 0x06, hence "06", and NAK is 0x15,
    // hence "15".
    EXPECT_EQ(result.probeAnswer, "06");
    EXPECT_EQ(result.panel1, "ФР готов к работе.Скорость - 9600");
    ASSERT_TRUE(result.status);
    EXPECT_TRUE(result.status->ran);
    EXPECT_EQ(result.status->replyHex, "02001B03");
    // The expected texts come from the same decoders, so these two checks show that the connect
    // passes the reply on to them. The wording itself is spelled out in
    // TheReplyIsDecodedOnceAndTheTextsMadeFromIt.
    EXPECT_EQ(result.status->resultReport, resultCodeReport("02001B03"));
    EXPECT_EQ(result.status->memoLines, statusMemoLines(decodeStatus("02001B03")));
    EXPECT_EQ(port.sent, append(append({ENQ, ENQ}, shortFrame(kStatusCommand)), kHandshake));
    EXPECT_TRUE(port.Connected()) << "the connect leaves the port open";
    EXPECT_EQ(reports,
              (std::vector{ExchangeProgress::Kind::Connect, ExchangeProgress::Kind::Status}));
    EXPECT_FALSE(port.stopSignalAttached()) << "the stop signal is the exchange's only";
}

TEST(ConnectExchange, BusySilentAndMissingRegisters) {
    struct Case {
        const char *what;
        // An empty list lets the scripted port open under whatever name is asked; a filled one
        // refuses the names it lacks. With {"COM9"} the open of COM2 fails, and no byte is sent.
        std::vector<std::string> existing;
        std::vector<ReadEvent> script;
        // "00" stands both for a register that stayed silent and for a port that never opened;
        // result.opened tells the two apart.
        const char *probe;
        const char *panel1;
        Bytes sent;
        // Set where the connect's own probe got an ACK. The status query then ran its probe, so
        // result.status has a value even though the query went no further.
        bool statusAsked = false;
    };
    const Case cases[] = {
        {"busy", {}, {NAK}, "15", "ФР занят.Скорость - 4800", {ENQ}},
        {"silent", {}, {}, "00", "Нет связи", {ENQ}},
        {"another byte", {}, {0x41}, "41", "Нет связи", {ENQ}},
        {"missing port", {"COM9"}, {}, "00", "Нет связи", {}},
        // Ready for the connect's probe, busy for the status query's own.
        {"busy for the status query",
         {},
         {ACK, NAK},
         "06",
         "ФР занят.Скорость - 4800",
         {ENQ, ENQ},
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedSerialPort port;
        port.existing.insert(c.existing.begin(), c.existing.end());
        port.scripts[{"COM2", 4800}] = c.script;
        const ConnectResult result =
            runConnect(port, {"COM2", 4800, "4800", kPassword}, quickContext());
        EXPECT_EQ(result.probeAnswer, c.probe);
        EXPECT_EQ(result.panel1, c.panel1);
        EXPECT_EQ(result.status.has_value(), c.statusAsked);
        if (result.status) {
            EXPECT_FALSE(result.status->ran);
        }
        EXPECT_EQ(port.sent, c.sent);
        // The cases with a list of existing ports are the ones whose open must fail, so an empty
        // list doubles as the expected value of opened.
        EXPECT_EQ(result.opened, c.existing.empty());
        if (!result.opened) {
            // The failure kind is looked at after a failed open, where it must say that the port
            // does not exist, not just that it could not be opened.
            EXPECT_EQ(result.openFailure.kind, PortOpenFailure::Kind::NoSuchPort);
        }
    }
}

// Unlike runConnect, these queries are given a port that is already open, so the test sets name
// and speed and connects first. A NAK to the probe must leave the ENQ as the sole byte sent.
TEST(ShortCommand, QueriesSendTheirFrameOnlyToAReadyRegister) {
    for (const bool ready : {true, false}) {
        SCOPED_TRACE(ready ? "ready" : "busy");
        ScriptedSerialPort port;
        port.scripts[{"COM1", 115200}] =
            ready ? scriptOf({{ACK}, replyWith({0x00, 0x02})}) : std::vector<ReadEvent>{NAK};
        port.setPortName("COM1");
        port.setBaudRateValue(115200);
        ASSERT_TRUE(port.Connect());

        const ShortCommandResult result = runModeQuery(port, kPassword, quickContext());
        EXPECT_EQ(result.ran, ready);
        if (ready) {
            EXPECT_EQ(result.memoLines, std::vector<std::string>{modeLine("02000203")});
            EXPECT_EQ(port.sent, append(append({ENQ}, shortFrame(kModeCommand)), kHandshake));
        } else {
            EXPECT_TRUE(result.memoLines.empty());
            EXPECT_EQ(result.resultReport, "");
            EXPECT_EQ(port.sent, Bytes{ENQ});
        }
    }
}

// The reply is decoded once; the window's texts are made from those values.
TEST(ShortCommand, TheReplyIsDecodedOnceAndTheTextsMadeFromIt) {
    struct Case {
        const char *what;
        std::uint8_t command;
        std::vector<ReadEvent> script;
        // Holds the raw byte even when it is neither ACK nor NAK: 0x41 is expected back as
        // ProbeAnswer{0x41} and shown as "41".
        ProbeAnswer probe;
        const char *probeText;
        // The second byte after STX: a reply of 02 00 8C 03 gives 0x8C. It is empty when no reply
        // came, which keeps "no answer" apart from code 0x00, "no errors".
        std::optional<std::uint8_t> resultCode;
        const char *resultReport;
        std::vector<std::string> memo;
    };
    // The status reply after STX: frame bytes 1 to 22 (date 31.12.24, 23-59, serial 00012345,
    // model 1B, mode 01, 42 shifts).
    const std::vector<ReadEvent> status = {0x00, 0x00, 0x00, 0x24, 0x12, 0x31, 0x23, 0x59,
                                           0x00, 0x00, 0x00, 0x01, 0x23, 0x45, 0x1B, 0x00,
                                           0x00, 0x01, 0x00, 0x00, 0x00, 0x42};
    const Case cases[] = {
        {"status",
         kStatusCommand,
         scriptOf({{ACK}, replyWith(status)}),
         ProbeAnswer::Ready,
         "06",
         0x00,
         "00-Ошибок нет",
         {"Режим ФР -01", "Дата  31.12.24", "Время  23-59", "Зав.номер  00012345",
          "Количество смен -  0042"}},
        {"wrong password",
         kStatusCommand,
         scriptOf({{ACK}, replyWith({0x00, 0x8C})}),
         ProbeAnswer::Ready,
         "06",
         0x8C,
         "8C-Неверный пароль.Измените пароль на закладке «Подключение ФР»",
         {"Нет данных от ФР"}},
        {"mode",
         kModeCommand,
         scriptOf({{ACK}, replyWith({0x00, 0x02})}),
         ProbeAnswer::Ready,
         "06",
         0x02,
         "Режим 02-Х-отчеты.Ожидание команды",
         {"Х-отчеты.Ожидание команды"}},
        {"busy", kStatusCommand, {NAK}, ProbeAnswer::Busy, "15", std::nullopt, "", {}},
        {"silent", kModeCommand, {}, ProbeAnswer::None, "00", std::nullopt, "", {}},
        {"another byte", kStatusCommand, {0x41}, ProbeAnswer{0x41}, "41", std::nullopt, "", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedSerialPort port;
        port.scripts[{"COM1", 115200}] = c.script;
        port.setPortName("COM1");
        port.setBaudRateValue(115200);
        ASSERT_TRUE(port.Connect());
        const ShortCommandResult result = c.command == kStatusCommand
                                              ? runStatusQuery(port, kPassword, quickContext())
                                              : runModeQuery(port, kPassword, quickContext());
        EXPECT_EQ(result.probe, c.probe);
        EXPECT_EQ(result.probeAnswer, c.probeText);
        EXPECT_EQ(result.resultCode, c.resultCode);
        EXPECT_EQ(result.resultReport, c.resultReport);
        EXPECT_EQ(result.memoLines, c.memo);
        // The name is a const char *, so it is turned into a string first; a plain == would
        // compare addresses, not text.
        if (std::string(c.what) == "status") {
            ASSERT_TRUE(result.status);
            // Each reply byte carries two decimal digits: 00 01 23 45 reads as 12345, and the
            // shifts' 00 42 as 42.
            EXPECT_EQ(result.status->serial.value(), 12345u);
            EXPECT_EQ(result.status->shifts.value(), 42u);
            ASSERT_TRUE(result.status->clock());
            // The reply has just two digits for the year, 24, which the decoder completes to 2024.
            EXPECT_EQ(result.status->clock()->year, 2024);
            EXPECT_EQ(result.caption, std::optional<std::string>("ТАРВЕЛ-Б2"));
        } else {
            // This covers the wrong password too: a status reply that carries nothing after its
            // error code yields neither decoded values nor a caption.
            EXPECT_FALSE(result.status);
            EXPECT_FALSE(result.caption);
        }
        // Filled by the mode query alone. The full status reply also carries a mode, 01, yet the
        // status query is expected to leave this field empty.
        EXPECT_EQ(result.mode,
                  std::string(c.what) == "mode" ? std::optional<std::uint8_t>(0x02) : std::nullopt);
    }
}

TEST(ShortCommand, AStopInTheReplyEndsTheHandshakeWithoutAnotherByte) {
    StopSignal stop;
    ScriptedSerialPort port;
    port.scripts[{"COM1", 115200}] = scriptOf({{ACK}, replyWith({0x00, 0x02})});
    port.setPortName("COM1");
    port.setBaudRateValue(115200);
    ASSERT_TRUE(port.Connect());
    // Counts reads so that the stop lands at an exact point of the handshake; a change in how many
    // reads come before the ENQ would move that point.
    int reads = 0;
    // Reads: the probe's answer, the ACK to the frame; the stop comes while the ENQ is awaited.
    port.beforeRead = [&] {
        if (++reads == 3) stop.request();
    };
    ExchangeContext context = quickContext();
    context.stop = &stop;

    const ShortCommandResult result = runStatusQuery(port, kPassword, context);

    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(result.replyHex, "");
    // The probe, the frame whole, the EOT answering the ACK; nothing after the stop.
    EXPECT_EQ(port.sent, append(append({ENQ}, shortFrame(kStatusCommand)), {EOT}));
}

// Each open of a port starts its script afresh, so one script serves both opens of COM3 at 9600:
// the search's probe takes the first ACK, and the status query, after the reopening, takes the ACK
// and the reply.
TEST(PortSearch, WalksEveryPortAndSpeedUntilARegisterAnswers) {
    ScriptedSerialPort port;
    port.existing = {"COM3"};
    port.scripts[{"COM3", 9600}] = scriptOf({{ACK}, replyWith({0x00, 0x1B})});
    std::vector<ExchangeProgress> steps;
    ExchangeContext context = quickContext();
    context.onProgress = [&](const ExchangeProgress &p) {
        // Other kinds of progress, such as the status query's own report, would upset the count of
        // steps.
        if (p.kind == ExchangeProgress::Kind::SearchStep) steps.push_back(p);
    };

    const PortSearchResult result = runPortSearch(port, kPassword, context);

    EXPECT_TRUE(result.found);
    EXPECT_EQ(result.probeAnswer, "06");
    EXPECT_EQ(result.port, "COM3");
    EXPECT_EQ(result.speed, "9600");
    ASSERT_EQ(steps.size(), 17u); // COM1 and COM2 at all seven speeds, COM3 up to 9600
    // Each step names its port and speed, in the lists' order: ports outside, speeds inside.
    const std::vector<std::string> speeds = {"2400",  "4800",  "9600",  "19200",
                                             "38400", "57600", "115200"};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].step, static_cast<int>(i) + 1);
        // The total is the whole grid, 9 ports by 7 speeds, and stays 63 although the search ends
        // at step 17.
        EXPECT_EQ(steps[i].total, 63);
        // For the last step i is 16: 16 / 7 + 1 gives COM3, and 16 % 7 is 2, the third speed,
        // 9600.
        EXPECT_EQ(steps[i].port, "COM" + std::to_string(i / 7 + 1));
        EXPECT_EQ(steps[i].speed, speeds[i % 7]);
    }
    // Missing ports are not probed; each opened port is probed, paused on and closed; the ready
    // register is opened again for the status query and stays open.
    const std::vector<std::string> expectedStart = {"refused COM1", "refused COM1"};
    EXPECT_EQ(std::vector<std::string>(port.calls.begin(), port.calls.begin() + 2), expectedStart);
    const std::vector<std::string> com3 = {"open COM3 2400", "send 05", "read -",  "close",
                                           "open COM3 4800", "send 05", "read -",  "close",
                                           "open COM3 9600", "send 05", "read 06", "close",
                                           "open COM3 9600", "send 05", "read 06"};
    // The 14 refused opens, two ports at seven speeds, fill calls 0 to 13. COM3 follows with three
    // probes of four calls each and the three calls that start the status query, 15 in all, so the
    // slice ends at 29.
    EXPECT_EQ(std::vector<std::string>(port.calls.begin() + 14, port.calls.begin() + 29), com3);
    ASSERT_TRUE(result.status);
    EXPECT_TRUE(result.status->ran);
    EXPECT_TRUE(port.Connected());
    EXPECT_EQ(result.panel0, "COM3");
    EXPECT_EQ(result.panel1, "ФР готов.Скорость - 9600");
}

TEST(PortSearch, ARegisterBusyForTheStatusQueryIsReportedBusy) {
    ScriptedSerialPort port;
    // Ready for the search's probe; the status query's own probe finds it busy.
    port.existing = {"COM2"};
    port.scripts[{"COM2", 2400}] = {ACK};
    // The first open has taken its script; the next open of the port gets NAK.
    port.beforeRead = [&] { port.scripts[{"COM2", 2400}] = {NAK}; };
    const PortSearchResult result = runPortSearch(port, kPassword, quickContext());
    EXPECT_TRUE(result.found);
    ASSERT_TRUE(result.status);
    // The search still counts as found, since its own probe got an ACK; the panel follows the
    // later answer and says busy.
    EXPECT_FALSE(result.status->ran);
    EXPECT_EQ(result.panel0, "COM2");
    EXPECT_EQ(result.panel1, "ФР занят.Скорость - 2400");
}

// No port list is set, so COM1 opens at each speed. It is silent at 2400, 4800 and 9600 and
// answers NAK at 19200, which makes four ENQs. Unlike after a ready answer, the port ends up
// closed.
TEST(PortSearch, ABusyRegisterEndsTheSearchWithoutAQuery) {
    ScriptedSerialPort port;
    port.scripts[{"COM1", 19200}] = {NAK};
    const PortSearchResult result = runPortSearch(port, kPassword, quickContext());
    EXPECT_TRUE(result.found);
    EXPECT_EQ(result.probeAnswer, "15");
    EXPECT_EQ(result.port, "COM1");
    EXPECT_EQ(result.speed, "19200");
    EXPECT_EQ(result.panel1, "ФР занят.Скорость - 19200");
    EXPECT_FALSE(result.status);
    EXPECT_FALSE(port.Connected());
    EXPECT_EQ(port.sent, Bytes(4, ENQ));
}

TEST(PortSearch, AFruitlessSearchTakesAllSixtyThreeSteps) {
    ScriptedSerialPort port;
    int steps = 0;
    ExchangeContext context = quickContext();
    context.onProgress = [&](const ExchangeProgress &) { ++steps; };
    const PortSearchResult result = runPortSearch(port, kPassword, context);
    EXPECT_FALSE(result.found);
    EXPECT_FALSE(result.stopped);
    EXPECT_EQ(steps, 63);
    EXPECT_EQ(result.panel0, "");
    EXPECT_EQ(result.panel1, "Нет связи.СОМ порт отключен.");
    // With nothing found, port and speed still name the last pair tried, so a caller must look at
    // found before using them.
    EXPECT_EQ(result.port, "COM9");
    EXPECT_EQ(result.speed, "115200");
    EXPECT_FALSE(port.Connected());
}

TEST(PortSearch, AStopEndsTheSearchAtOnceAndClosesThePort) {
    StopSignal stop;
    ScriptedSerialPort port;
    // Links the two hooks: the progress report notes the step, and the read hook uses it to ask
    // for the stop while step 5 waits for its probe's answer.
    int lastStep = 0;
    ExchangeContext context = quickContext();
    context.stop = &stop;
    context.onProgress = [&](const ExchangeProgress &p) {
        lastStep = p.step;
        // Step 5's pause is long: the stop must cut it short.
        if (p.step == 5) context.timings.searchPauseMs = 10000;
    };
    port.beforeRead = [&] {
        if (lastStep == 5) stop.request();
    };

    const auto started = std::chrono::steady_clock::now();
    const PortSearchResult result = runPortSearch(port, kPassword, context);
    // The limit lies well below the 10-second pause, so a search that slept through it would fail
    // here, while a slow machine still has room.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));

    EXPECT_TRUE(result.stopped);
    EXPECT_FALSE(result.found);
    EXPECT_EQ(result.panel1, "Поиск остановлен.");
    EXPECT_EQ(lastStep, 5);
    EXPECT_FALSE(port.Connected());
    EXPECT_EQ(port.calls.back(), "close");
    // One ENQ for each of the five steps begun; a sixth would mean that the search went on after
    // the stop.
    EXPECT_EQ(port.sent, Bytes(5, ENQ));
}

TEST(PrintJob, EachLineInItsStyleAndABusyLinePassedOver) {
    // The fourth text is ordinary to the job. It is "busy" because the script answers its probe
    // with NAK, and the loop below knows it by that word.
    const std::vector<std::string> lines = {"plain", "!bold", "?double", "busy", "^fiscal"};
    ScriptedSerialPort port;
    port.scripts[{"COM1", 9600}] = scriptOf({{ACK},
                                             replyWith({0x00}),
                                             {ACK},
                                             replyWith({0x00}),
                                             {ACK},
                                             replyWith({0x00}),
                                             {NAK},
                                             {ACK},
                                             replyWith({0x00})});
    port.setPortName("COM1");
    port.setBaudRateValue(9600);
    ASSERT_TRUE(port.Connect());
    std::vector<std::pair<int, int>> progress;
    std::vector<int> done;
    ExchangeContext context = quickContext();
    context.onProgress = [&](const ExchangeProgress &p) { progress.emplace_back(p.step, p.total); };

    const PrintJobResult result =
        runPrintJob(port, lines, kPassword, context,
                    [&](int index, const PrintedLine &) { done.push_back(index); });

    Bytes expected;
    PrintBuffer buffer{};
    for (const std::string &line : lines) {
        expected.push_back(ENQ);
        // A busy line costs its probe and nothing more, so no frame or handshake is expected
        // before the next line's ENQ.
        if (line == "busy") continue;
        // The buffer is used again for each line, so the frame is copied into expected before the
        // next one is built.
        expected = append(expected, buildLineFrame(markupLine(line), kPassword, buffer));
        expected = append(expected, kHandshake);
    }
    EXPECT_EQ(port.sent, expected);
    // The busy line keeps its place in the results, so result.lines[i] belongs to lines[i]. The
    // size is asserted first because the checks below index into it.
    ASSERT_EQ(result.lines.size(), lines.size());
    EXPECT_FALSE(result.lines[3].sent);
    EXPECT_FALSE(result.lines[3].acknowledged);
    EXPECT_TRUE(result.lines[2].acknowledged);
    EXPECT_EQ(result.lines[3].probeAnswer, "15");
    EXPECT_TRUE(result.lines[4].sent);
    EXPECT_EQ(result.lines[4].replyHex, "020003");
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}}));
    EXPECT_EQ(done, (std::vector{0, 1, 2, 3, 4}));
    EXPECT_FALSE(result.stopped);
}

TEST(PrintJob, StopAfterLineFinishesTheLineAndSendsNothingMore) {
    ScriptedSerialPort port;
    // The script could answer a second line too, so the job ends because of the stop and not
    // because the register fell silent.
    port.scripts[{"COM1", 9600}] = scriptOf({{ACK}, replyWith({0x00}), {ACK}, replyWith({0x00})});
    port.setPortName("COM1");
    port.setBaudRateValue(9600);
    ASSERT_TRUE(port.Connect());
    // A separate flag from the context's stop signal: that one cuts a reply short, this one lets
    // the current line finish its handshake first.
    std::atomic<bool> stopAfterLine{false};
    ExchangeContext context = quickContext();
    context.stopAfterLine = &stopAfterLine;
    // The stop is asked while the first line's reply is being read.
    port.beforeRead = [&] {
        // Just the ENQ has gone out when the probe's answer is read, so the condition first holds
        // once the line's frame has been sent. Later reads set the flag again, which changes
        // nothing.
        if (port.sent.size() > 2) stopAfterLine = true;
    };

    const PrintJobResult result = runPrintJob(port, {"one", "two", "three"}, kPassword, context);

    EXPECT_TRUE(result.stopped);
    // Lines that were not begun get no entry, unlike a busy line, which gets one marked as not
    // sent.
    ASSERT_EQ(result.lines.size(), 1u);
    EXPECT_TRUE(result.lines[0].sent);
    PrintBuffer buffer{};
    EXPECT_EQ(port.sent, append(append({ENQ}, buildLineFrame(markupLine("one"), kPassword, buffer)),
                                kHandshake));
}

} // namespace
} // namespace tarvel
