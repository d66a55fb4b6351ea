// The exchange log around real operations: the recording port on a scripted serial port, the
// headings from progress reports, the bounded store, the trace file, two threads at once.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "exchanges/log/exchange_log.h"
#include "exchanges/log/log_line_store.h"
#include "exchanges/log/recording_port.h"
#include "exchanges/log/trace_file.h"
#include "exchanges/port_search.h"
#include "exchanges/short_command.h"
#include "link/control_bytes.h"
#include "support/scripted_serial_port.h"

namespace tarvel {
namespace {

using namespace ctl;
using test::ScriptedSerialPort;
using test::scriptOf;

// Stands in the third byte of the command frame, the place the log masks. The expected lines below
// show ** there, so 1E turning up in one of them would make its test fail.
constexpr std::uint8_t kPassword = 0x1E;

// Every reading of the clock is one millisecond later than the last.
LogClockSource steppingClock() {
    // The counter sits behind a shared pointer, so copies of the clock function keep advancing one
    // count. With a plain int captured by value, a copied clock would start again from its own
    // number and the expected milliseconds would drift.
    auto ticks = std::make_shared<int>(0);
    // The increment comes after the read, so the first reading is 0 ms, the next 1 ms, and so on.
    // The time of day is a fixed string, which makes headings comparable as whole lines.
    return {[ticks] { return LogClock::time_point{} + std::chrono::milliseconds((*ticks)++); },
            [] { return std::string("12:00:00.000"); }};
}

// Keeps just the masked text of a line and drops its revealed form, so comparisons against this
// sink test what a log shows with the password hidden.
class CollectingSink : public LogSink {
public:
    void write(const LogLine &line) override { lines.push_back(line.text); }
    std::vector<std::string> lines;
};

// Lines come back without their newlines. A file that cannot be opened gives an empty list, not an
// error, so a missing trace shows up as a failed comparison.
std::vector<std::string> readLines(const std::filesystem::path &path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The process id keeps test processes running at the same time off each other's files. Within one
// process the same name gives the same path again.
std::filesystem::path tempPath(const char *name) {
    return std::filesystem::temp_directory_path() /
           (std::string(name) + "-" + std::to_string(::getpid()));
}

// Runs a whole status query over a scripted port and compares the log line by line. A line bears
// the time of its first byte, yet all its bytes take a clock reading: the six-byte command is sent
// at 3 to 8 ms, so the ACK after it stands at 9, and the five-byte reply at 13 to 17 puts the next
// ACK at 18.
TEST(ExchangeLog, StatusQueryThroughTheRecordingPort) {
    ScriptedSerialPort inner;
    // The replies in the order the query reads them: an ACK to the ENQ, an ACK to the command
    // frame, the ENQ that opens the reply, the five reply bytes, and the closing EOT.
    inner.scripts[{"COM3", 9600}] = scriptOf({{ACK, ACK, ENQ, STX, 0x00, 0x00, ETX, 0x55, EOT}});
    inner.setPortName("COM3");
    inner.setBaudRateValue(9600);
    inner.Connect();
    ExchangeLog log(steppingClock());
    CollectingSink sink;
    log.attach(sink);
    RecordingPort port(inner, log);
    ExchangeContext context;
    // The heading with the operation's name comes through this progress callback. Without it the
    // log would hold the bytes but not the line that starts the expected list.
    context.onProgress = withLogHeadings(log);

    const ShortCommandResult result = runStatusQuery(port, kPassword, context);
    // The last step may still be pending, since a step is held back while it can grow. Flushing
    // before the comparison brings the closing EOT line out.
    log.flush();

    EXPECT_TRUE(result.ran) << "the operation cannot tell the recorder from the port";
    // The reply's hex ends at ETX; the 55 that follows it appears in the log line but not in the
    // result.
    EXPECT_EQ(result.replyHex, "02000003");
    const std::vector<std::string> expected = {
        "—— 12:00:00.000  Состояние ФР",
        "     1 мс  ПК→ФР  05                 ENQ",
        "     2 мс  ФР→ПК  06                 ACK (ФР готов)",
        "     3 мс  ПК→ФР  02 00 ** 3F 03 **  команда 3F: запрос состояния",
        "     9 мс  ФР→ПК  06                 ACK (кадр принят)",
        "    10 мс  ПК→ФР  04                 EOT",
        "    11 мс  ФР→ПК  05                 ENQ (ФР начинает ответ)",
        "    12 мс  ПК→ФР  06                 ACK",
        "    13 мс  ФР→ПК  02 00 00 03 55     ответ: 00-Ошибок нет",
        "    18 мс  ПК→ФР  06                 ACK",
        "    19 мс  ФР→ПК  04                 EOT",
    };
    EXPECT_EQ(sink.lines, expected);
}

TEST(ExchangeLog, FruitlessSearchStepsAreHeadedAndClosePorts) {
    ScriptedSerialPort inner;
    // COM2 is the one port that exists here, and it has no script, so it opens and then answers
    // nothing. The other ports fail to open, which gives both kinds of fruitless step in one
    // search.
    inner.existing = {"COM2"};
    ExchangeLog log(steppingClock());
    CollectingSink sink;
    log.attach(sink);
    LineTimings timings;
    // This number is the one printed in the time-out line, "нет ответа за 20 мс". The search pause
    // below is set to zero so that 63 steps do not wait between them.
    timings.inputMs = 20;
    RecordingPort port(inner, log, timings);
    ExchangeContext context;
    context.timings.searchPauseMs = 0;
    context.onProgress = withLogHeadings(log);

    const PortSearchResult result = runPortSearch(port, kPassword, context);
    log.flush();

    EXPECT_FALSE(result.found);
    ASSERT_GE(sink.lines.size(), 11u);
    EXPECT_EQ(sink.lines[0], "—— 12:00:00.000  Поиск ФР: шаг 1 из 63, COM1, 2400");
    EXPECT_EQ(
        sink.lines[1],
        "     1 мс                            порт не открыт: COM1, 2400 (нет такого порта: COM1)");
    // COM2 opens and stays silent: its probe, a time-out, and the close.
    const std::vector<std::string> com2(sink.lines.begin() + 14, sink.lines.begin() + 19);
    EXPECT_EQ(com2, (std::vector<std::string>{
                        "—— 12:00:00.000  Поиск ФР: шаг 8 из 63, COM2, 2400",
                        "     1 мс                            порт открыт: COM2, 2400",
                        "     2 мс  ПК→ФР  05                 ENQ",
                        "     3 мс  ФР→ПК                     нет ответа за 20 мс",
                        "     4 мс                            порт закрыт",
                    }));
    // Nine ports at seven speeds make the 63 steps, so the last line belongs to COM9 at 115200.
    // The time column restarts at the heading, hence 1 ms even this late in the search.
    EXPECT_EQ(sink.lines.back(),
              "     1 мс                            порт не открыт: COM9, 115200 "
              "(нет такого порта: COM9)");
}

// Whether the log records depends on a sink being attached. What happens before the attach or
// after the detach leaves no line, and is not made up for later.
TEST(ExchangeLog, RecordsNothingWhileNobodyListens) {
    ScriptedSerialPort inner;
    inner.Connect();
    ExchangeLog log(steppingClock());
    RecordingPort port(inner, log);
    EXPECT_FALSE(log.recording());
    port.SendByte(ENQ);
    log.recordDrain(5);

    CollectingSink sink;
    log.attach(sink);
    EXPECT_TRUE(log.recording());
    log.recordDrain(0); // the drain's idle ticks leave no line
    log.recordDrain(7);
    log.detach(sink);
    EXPECT_FALSE(log.recording());
    port.SendByte(ENQ);
    EXPECT_EQ(sink.lines,
              (std::vector<std::string>{"—— 12:00:00.000  Между обменами",
                                        "     1 мс  ФР→ПК                     сброшено 7 байт"}));
    // Both ENQ bytes reached the port although neither was logged: the recording port passes bytes
    // on whether or not anybody listens.
    EXPECT_EQ(inner.sent, (std::vector<std::uint8_t>{ENQ, ENQ}));
}

// Bytes the idle drain throws away are no part of the exchange before them: each idle spell
// gets its own heading and its own time column.
TEST(ExchangeLog, TheIdleDrainHeadsEachSpellBetweenExchanges) {
    ExchangeLog log(steppingClock());
    CollectingSink sink;
    log.attach(sink);
    log.beginExchange("Состояние ФР");
    log.recordDrain(2);
    log.recordDrain(3); // the same spell: no second heading
    log.beginExchange("Режим ФР");
    // The new exchange ended the idle spell, so this drain gets a fresh heading and its time
    // counts from there, 1 ms again and not 3.
    log.recordDrain(4);
    log.detach(sink);
    EXPECT_EQ(sink.lines, (std::vector<std::string>{
                              "—— 12:00:00.000  Состояние ФР", "—— 12:00:00.000  Между обменами",
                              "     1 мс  ФР→ПК                     сброшено 2 байт",
                              "     2 мс  ФР→ПК                     сброшено 3 байт",
                              "—— 12:00:00.000  Режим ФР", "—— 12:00:00.000  Между обменами",
                              "     1 мс  ФР→ПК                     сброшено 4 байт"}));
}

// Two time-outs in a row merge into one step, shown with ×2, and detaching must hand that step to
// the sink before letting it go. The 200 ms comes from the default timings, as the port is built
// without its own. With no heading, time counts from the first recorded event, so the line says 0
// ms.
TEST(ExchangeLog, DetachingWritesThePendingStep) {
    ExchangeLog log(steppingClock());
    CollectingSink sink;
    log.attach(sink);
    ScriptedSerialPort inner;
    inner.Connect();
    RecordingPort port(inner, log);
    std::uint8_t byte = 0;
    port.ReadByte(byte);
    port.ReadByte(byte);
    EXPECT_TRUE(sink.lines.empty()) << "a run of time-outs is one line, written when it ends";
    log.detach(sink);
    EXPECT_EQ(sink.lines, (std::vector<std::string>{
                              "     0 мс  ФР→ПК                     нет ответа за 200 мс ×2"}));
}

TEST(LogLineStore, KeepsTheLastLinesAndSaysHowManyDropped) {
    LogLineStore store(3);
    for (int i = 1; i <= 5; ++i)
        store.write({"line " + std::to_string(i), {}});
    std::vector<std::string> texts;
    for (const LogLine &line : store.snapshot())
        texts.push_back(line.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"… ранние строки отброшены: 2", "line 3", "line 4",
                                               "line 5"}));
    EXPECT_EQ(store.writtenCount(), 5u);

    std::uint64_t cursor = 0;
    LogLineStore::Batch batch = store.takeSince(cursor, 2);
    EXPECT_EQ(batch.missed, 2u) << "the reader came after two lines had dropped off";
    ASSERT_EQ(batch.lines.size(), 2u);
    EXPECT_EQ(batch.lines[0].text, "line 3");
    EXPECT_EQ(cursor, 4u);
    batch = store.takeSince(cursor, 100);
    ASSERT_EQ(batch.lines.size(), 1u);
    EXPECT_EQ(batch.lines[0].text, "line 5");
    EXPECT_TRUE(store.takeSince(cursor, 100).lines.empty());

    store.clear();
    EXPECT_TRUE(store.snapshot().empty()) << "a cleared log starts over, without the note";
    store.write({"line 6", {}});
    batch = store.takeSince(cursor, 100);
    EXPECT_EQ(batch.missed, 0u);
    ASSERT_EQ(batch.lines.size(), 1u);
    EXPECT_EQ(batch.lines[0].text, "line 6");
}

// The store keeps each line's masked text and only what the shown form changes: both forms
// come back as they went in, whatever they hold and however far the store has turned over.
TEST(LogLineStore, GivesBackBothFormsOfEveryLine) {
    std::string farChange(70000, 'x');
    farChange[69999] = '*';
    std::string farShown = farChange;
    // Both forms have the same length and differ only at place 69999, the last one before the tag
    // is added.
    farShown[69999] = '7';
    const std::vector<LogLine> kinds = {
        {"     0 мс  ПК→ФР  02 00 ** 3F 03 **  команда 3F: запрос состояния",
         "     0 мс  ПК→ФР  02 00 30 3F 03 0F  команда 3F: запрос состояния"},
        {"                  ** ** ** ** ** ** ** ** ** ** ** ** ** ** ** **",
         "                  4C 91 92 93 94 95 96 97 98 99 9A 9B 9C 9D 9E 9F"},
        {"—— 04:36:31.120  Состояние ФР", {}},
        {"", {}},
        {"masked", "shown, of another length"},
        {std::string(100000, 'y'), {}}, // longer than a block
        {farChange, farShown},          // a change beyond the places three bytes can say
    };
    // The 300 writes go through the seven kinds again and again, so the last 40, numbers 260 to
    // 299, hold several lines of every kind.
    LogLineStore store(40);
    std::vector<LogLine> written;
    for (int i = 0; i < 300; ++i) {
        LogLine line = kinds[static_cast<std::size_t>(i) % kinds.size()];
        const std::string tag = " #" + std::to_string(i);
        line.text += tag;
        // An empty revealed form means the line has no separate shown text. Adding the tag to it
        // would turn it into a shown text made of the tag alone.
        if (!line.revealed.empty()) line.revealed += tag;
        store.write(line);
        written.push_back(line);
    }
    std::vector<LogLine> kept = store.snapshot();
    ASSERT_EQ(kept.size(), 41u);
    kept.erase(kept.begin()); // the note on the dropped lines
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const LogLine &expected = written[written.size() - kept.size() + i];
        SCOPED_TRACE(i);
        EXPECT_EQ(kept[i].shown(false), expected.shown(false));
        EXPECT_EQ(kept[i].shown(true), expected.shown(true));
    }
    // Only the blocks of kept lines stay: the 100 000-byte lines and some 70 000-byte ones.
    EXPECT_LT(store.bytesHeld(), 2000000u);
    store.clear();
    EXPECT_LT(store.bytesHeld(), 1000u);
}

TEST(TraceFile, AppendsMaskedLinesAsTheyHappen) {
    const std::filesystem::path path = tempPath("tarvel-trace");
    std::filesystem::remove(path);
    {
        // The inner scope closes this stream before the trace opens the same path, so the earlier
        // line is already on disk and must survive the opening.
        std::ofstream earlier(path);
        earlier << "earlier run\n";
    }
    ExchangeLog log(steppingClock());
    {
        TraceFile trace(path.string());
        ASSERT_TRUE(trace.isOpen()) << trace.error();
        log.attach(trace);
        ScriptedSerialPort inner;
        inner.Connect();
        RecordingPort port(inner, log);
        // The bytes go out without being announced as a frame, and the password 1E and checksum 22
        // must be masked all the same. The checksum is the exclusive or of the bytes after STX:
        // 00, 1E, 3F and 03 give 22. The literals are typed because a braced list in a range loop
        // needs one element type.
        for (const std::uint8_t byte :
             {STX, std::uint8_t{0x00}, kPassword, std::uint8_t{0x3F}, ETX, std::uint8_t{0x22}})
            port.SendByte(byte);
        std::uint8_t byte = 0;
        port.ReadByte(byte);
        // On disk while the exchange still runs: the time-out is the step still pending.
        EXPECT_EQ(readLines(path),
                  (std::vector<std::string>{
                      "earlier run",
                      "     0 мс  ПК→ФР  02 00 ** 3F 03 **  команда 3F: запрос состояния"}));
        // The log outlives the trace, so the trace has to be detached before its scope ends;
        // otherwise the log would keep a sink that no longer exists.
        log.detach(trace);
    } // closed first: Windows will not remove a file that is still open
    std::filesystem::remove(path);
}

// The folder does not exist, so opening fails. The failure is reported through isOpen and an error
// text that names the path, and a later write must still be accepted.
TEST(TraceFile, SaysWhyItDidNotOpen) {
    TraceFile trace("/nonexistent-folder/trace.log");
    EXPECT_FALSE(trace.isOpen());
    EXPECT_NE(trace.error().find("/nonexistent-folder/trace.log"), std::string::npos);
    trace.write({"ignored", {}}); // harmless
}

// The window's thread drains and reads batches while the exchange's thread records.
TEST(ExchangeLog, TwoThreadsRecordWhileAReaderTakesBatches) {
    // Uses the real clock: the order of the threads is not fixed, so the test checks totals and no
    // line texts.
    ExchangeLog log;
    // Smaller than the number of lines written, so a slow reader does lose some. Adding missed to
    // the lines received keeps the total exact either way.
    LogLineStore store(1000);
    log.attach(store);
    ScriptedSerialPort inner;
    inner.Connect();
    RecordingPort port(inner, log);
    std::atomic<bool> done{false};
    std::thread exchange([&] {
        for (int i = 0; i < 2000; ++i) {
            port.SendByte(ENQ);
            std::uint8_t byte = 0;
            port.ReadByte(byte);
        }
        // Set by the exchange thread alone, so the drain thread may still be recording when the
        // reading loop ends. Both joins must come before the flush and the last batch, or the
        // cursor could fall short of the written count.
        done = true;
    });
    std::thread drain([&] {
        for (int i = 0; i < 2000; ++i)
            log.recordDrain(1);
    });
    std::uint64_t cursor = 0;
    std::uint64_t seen = 0;
    // A reader that falls behind (a slow machine, wine) is told how many lines dropped off.
    while (!done) {
        const LogLineStore::Batch batch = store.takeSince(cursor, 100);
        seen += batch.lines.size() + batch.missed;
    }
    exchange.join();
    drain.join();
    log.flush();
    const LogLineStore::Batch rest = store.takeSince(cursor, 1000000);
    seen += rest.lines.size() + rest.missed;
    EXPECT_EQ(cursor, store.writtenCount());
    // At least 2000 drain lines and 2000 ENQ lines. Time-outs and idle headings add a number that
    // depends on how the threads interleave, so the check is a lower bound.
    EXPECT_GE(seen, 2000u + 2000u) << "every drain and every probe left a line";
    log.detach(store);
}

} // namespace
} // namespace tarvel

namespace tarvel {
namespace {

// Events here carry their own stamps instead of the log's clock. Against the heading at 100 the
// notes fall at -10, 30, 20, 25 and 40 ms. A time before the heading is shown as 0, and one
// earlier than the last shown repeats it, which gives 0, 30, 30, 30, 40.
TEST(ExchangeLog, TimesWithinAnExchangeNeverGoBackwards) {
    // The network port's notes come stamped as each answer came, in the order asked.
    ExchangeLog log(steppingClock());
    CollectingSink sink;
    log.attach(sink);
    const LogClock::time_point start = LogClock::time_point{} + std::chrono::milliseconds(100);
    PortEvent heading;
    heading.kind = PortEvent::Kind::Heading;
    heading.at = start;
    heading.text = "Подключение: rfc2217://till:2217, 9600";
    log.record(heading);
    for (const int ms : {90, 130, 120, 125, 140}) {
        PortEvent note;
        note.kind = PortEvent::Kind::Note;
        note.at = start + std::chrono::milliseconds(ms - 100);
        note.text = "note at " + std::to_string(ms);
        log.record(note);
    }
    log.flush();
    std::vector<int> shown;
    // The filter skips the heading, which has no time column to parse. The conversion passes over
    // the leading spaces and stops at the unit, so it yields the time column and not the number in
    // the note's text.
    for (const std::string &line : sink.lines)
        if (line.find("note at") != std::string::npos) shown.push_back(std::stoi(line));
    EXPECT_EQ(shown, (std::vector<int>{0, 30, 30, 30, 40}));
}

} // namespace
} // namespace tarvel
