// The exchange log's lines from recorded port events: one line per protocol step, control
// bytes by name, command frames by command, replies by result code, the password masked.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "exchanges/log/exchange_formatter.h"
#include "link/command_frame.h"
#include "link/control_bytes.h"
#include "printing/cp1251.h"
#include "printing/line_frames.h"

namespace tarvel {
namespace {

using namespace ctl;
using Bytes = std::vector<std::uint8_t>;
using Events = std::vector<PortEvent>;
using Kind = PortEvent::Kind;

// Checks the text the exchange log makes of port events. Small builders turn bytes, time-outs,
// openings and headings into event lists, join strings them into one exchange, and format runs
// that through a new ExchangeFormatter and collects the lines. The table in cases pairs each
// exchange with the lines expected while the password is masked and, where it matters, while it is
// shown; the one test checks both. The frames are built with the password set here, and the
// expected lines spell out 1E and checksums worked from it, so a change here means rewriting them.
constexpr std::uint8_t kPassword = 0x1E;

// Counts from the clock's epoch, not from the present moment, so the millisecond column comes out
// the same on every run.
LogClock::time_point at(int ms) {
    return LogClock::time_point{} + std::chrono::milliseconds(ms);
}

// Sets only the kind and the time; the other fields keep their defaults, and the builders below
// fill in those their kind needs.
PortEvent event(Kind kind, int ms) {
    PortEvent e;
    e.kind = kind;
    e.at = at(ms);
    return e;
}

// Makes one event per byte, all with the same time, as the formatter is fed byte by byte and has
// to gather the bytes of a frame into one line itself.
Events bytes(Kind kind, int ms, const Bytes &values) {
    Events events;
    for (const std::uint8_t value : values) {
        PortEvent e = event(kind, ms);
        e.byte = value;
        events.push_back(e);
    }
    return events;
}
// Bytes sent one after another, each in the next place.
Events sent(int ms, const Bytes &values) {
    Events events = bytes(Kind::Sent, ms, values);
    // Places start at 0 again in each call, so one call stands for one uninterrupted send: the six
    // bytes of a status frame get places 0 to 5.
    for (std::size_t i = 0; i < events.size(); ++i)
        events[i].position = i;
    return events;
}
// Leaves the position at its default; only the builders for sent and unsent bytes set it.
Events received(int ms, const Bytes &values) {
    return bytes(Kind::Received, ms, values);
}

// A byte that could not be sent, in the given place after the bytes sent before it.
Events sendFailedAt(int ms, std::size_t position) {
    // The byte's value is fixed at 0x00. After a sent ENQ, place 1 continues the same run, so the
    // two make one line, "05 00", with one byte counted as not sent.
    Events events = bytes(Kind::SendFailed, ms, {0x00});
    events[0].position = position;
    return events;
}

// The time-outs follow one another at the length of the wait: 50 of them from 0 ms at 200 ms each
// have their last event at 9800 ms, which is why the next byte in that case comes at 10000. The
// expected line carries the time of the first one and the count.
Events timeouts(int ms, int count, int inputMs = 200) {
    Events events;
    for (int i = 0; i < count; ++i) {
        PortEvent e = event(Kind::ReadTimeout, ms + i * inputMs);
        // The wait's length is printed in the line too, so a 20 ms time-out reads differently from
        // a 200 ms one.
        e.inputMs = inputMs;
        events.push_back(e);
    }
    return events;
}

Events heading(int ms, const std::string &text) {
    PortEvent e = event(Kind::Heading, ms);
    e.text = text;
    // The time of day is ready-made text that the heading line shows as it stands; it has no tie
    // to ms, which only moves the zero of the lines after it. With a heading at 500, a byte sent
    // at 520 is printed at 20 ms.
    e.detail = "04:36:31.120";
    return {e};
}

// Keeps the parts in the order given and does not sort by time, so a case has to list its parts as
// they would happen on the line.
Events join(std::initializer_list<Events> parts) {
    Events all;
    for (const Events &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Gives the finished lines of one exchange. A new formatter is made on each call, so neither the
// clock's zero nor a half-read frame passes from one case to the next.
std::vector<std::string> format(const Events &events, bool showPassword) {
    std::vector<std::string> lines;
    ExchangeFormatter formatter([&](LogLine line) { lines.push_back(line.shown(showPassword)); });
    for (const PortEvent &e : events)
        formatter.add(e);
    // Brings out the line still being gathered. A run of time-outs, or a reply cut off before ETX,
    // has no event that closes it, so without this call the last line of such a case would be
    // lost.
    formatter.flush();
    return lines;
}

// Gives 02 00 1E 3F 03 22, where the checksum is 1E ^ 3F ^ 03 = 22. That sum would give the
// password back (22 ^ 3F ^ 03 = 1E), so the masked lines hide both bytes.
Bytes statusFrame() {
    CommandBuffer buffer{};
    const ShortFrame frame = buildShortCommandFrame(kPassword, kStatusCommand, buffer);
    return {frame.begin(), frame.end()};
}

// Gives 02 00 1E 45 03 58, the checksum being 1E ^ 45 ^ 03 = 58.
Bytes modeFrame() {
    CommandBuffer buffer{};
    const ShortFrame frame = buildShortCommandFrame(kPassword, kModeCommand, buffer);
    return {frame.begin(), frame.end()};
}

// Wraps a single event as a list so that join can take it; meant for kinds that need nothing but a
// time, such as ReadClosed or Closed.
Events event1(Kind kind, int ms) {
    return {event(kind, ms)};
}

// Serves both outcomes of opening a port: with Kind::OpenFailed the reason goes into the detail
// and is printed in brackets after the speed; for a port that opened it stays empty.
Events opened(int ms, const std::string &port, std::uint32_t speed, Kind kind = Kind::Opened,
              const std::string &why = {}) {
    PortEvent e = event(kind, ms);
    e.text = port;
    e.speed = speed;
    e.detail = why;
    return {e};
}

// Carries only how many bytes were dropped, so the expected line gives a number and no hex.
Events drained(int ms, std::size_t count) {
    PortEvent e = event(Kind::Drained, ms);
    e.count = count;
    return {e};
}

// Packs all the bytes into the text of one event, unlike received, which makes an event of each.
// The line for it ends with the count, while unexpected bytes that come through received are
// listed without one.
Events stray(int ms, const Bytes &values) {
    PortEvent e = event(Kind::Stray, ms);
    e.text.assign(values.begin(), values.end());
    e.count = values.size();
    return {e};
}

// The frame builders take CP1251 text and recode it for the register: "И" is C8 here and stands as
// 88 in the expected frame.
std::string cp1251(const std::u16string &text) {
    return unicodeToCp1251(text);
}

// One exchange with its expected lines. The name is printed when the case fails, so it should tell
// the cases apart.
struct Case {
    const char *name;
    Events events;
    std::vector<std::string> masked;
    std::vector<std::string> shown = {}; // empty: the line holds no secret
};

// What a byte means depends on what went before: ACK after ENQ is "ready", after a frame
// "accepted". In replies a DLE guards the byte behind it, so 10 10 10 03 03 reads as data 10 03
// and then the closing ETX; such a line also shows the raw bytes. The byte 67 is "no paper" as a
// result code but a mode in the reply to the mode query.
std::vector<Case> cases() {
    // Working space for the two fiscal sign frames. They can share it because sent copies the
    // bytes into events before the next entry of the table is built.
    PrintBuffer buffer{};
    // Hex runs to 16 bytes a line. The 13-byte plain frame fits beside its description, while the
    // 21-byte bold one puts the description first and its bytes below as 16 and 5. In the fiscal
    // sign line the four characters "А 00" give way to 09 FC 09 F2, shown as [ФП], so the text
    // keeps its 16 bytes; the one-character text "^" gets no sign.
    return {
        {"probe answered ready",
         join({sent(0, {ENQ}), received(3, {ACK})}),
         {"     0 мс  ПК→ФР  05                 ENQ",
          "     3 мс  ФР→ПК  06                 ACK (ФР готов)"}},
        {"probe answered busy",
         join({sent(0, {ENQ}), received(1, {NAK})}),
         {"     0 мс  ПК→ФР  05                 ENQ",
          "     1 мс  ФР→ПК  15                 NAK (ФР занят)"}},
        {"probe unanswered",
         join({sent(0, {ENQ}), timeouts(0, 1)}),
         {"     0 мс  ПК→ФР  05                 ENQ",
          "     0 мс  ФР→ПК                     нет ответа за 200 мс"}},
        // A status query whose reply escapes a data DLE and a data ETX.
        {"status query with escapes",
         join({sent(0, {ENQ}), received(3, {ACK}), sent(4, statusFrame()), received(10, {ACK}),
               sent(10, {EOT}), received(20, {ENQ}), sent(20, {ACK}),
               received(30, {STX, 0x00, 0x00, DLE, DLE, DLE, ETX, ETX, 0x55}), sent(31, {ACK}),
               received(32, {EOT})}),
         {"     0 мс  ПК→ФР  05                 ENQ",
          "     3 мс  ФР→ПК  06                 ACK (ФР готов)",
          "     4 мс  ПК→ФР  02 00 ** 3F 03 **  команда 3F: запрос состояния",
          "    10 мс  ФР→ПК  06                 ACK (кадр принят)",
          "    10 мс  ПК→ФР  04                 EOT",
          "    20 мс  ФР→ПК  05                 ENQ (ФР начинает ответ)",
          "    20 мс  ПК→ФР  06                 ACK",
          "    30 мс  ФР→ПК  02 00 00 10 03 03 55  ответ: 00-Ошибок нет; на линии: 02 00 00 10 10 "
          "10 "
          "03 03 55",
          "    31 мс  ПК→ФР  06                 ACK", "    32 мс  ФР→ПК  04                 EOT"},
         {"     0 мс  ПК→ФР  05                 ENQ",
          "     3 мс  ФР→ПК  06                 ACK (ФР готов)",
          "     4 мс  ПК→ФР  02 00 1E 3F 03 22  команда 3F: запрос состояния",
          "    10 мс  ФР→ПК  06                 ACK (кадр принят)",
          "    10 мс  ПК→ФР  04                 EOT",
          "    20 мс  ФР→ПК  05                 ENQ (ФР начинает ответ)",
          "    20 мс  ПК→ФР  06                 ACK",
          "    30 мс  ФР→ПК  02 00 00 10 03 03 55  ответ: 00-Ошибок нет; на линии: 02 00 00 10 10 "
          "10 "
          "03 03 55",
          "    31 мс  ПК→ФР  06                 ACK", "    32 мс  ФР→ПК  04                 EOT"}},
        {"mode query refused",
         join({sent(0, modeFrame()), received(5, {NAK})}),
         {"     0 мс  ПК→ФР  02 00 ** 45 03 **  команда 45: запрос режима",
          "     5 мс  ФР→ПК  15                 NAK (кадр не принят)"},
         {"     0 мс  ПК→ФР  02 00 1E 45 03 58  команда 45: запрос режима",
          "     5 мс  ФР→ПК  15                 NAK (кадр не принят)"}},
        // The mode query's reply byte is the register's mode, never a result code: mode 67 is
        // no word about the paper.
        {"mode reply",
         join({sent(0, modeFrame()), received(5, {ACK}), sent(5, {EOT}), received(9, {ENQ}),
               sent(9, {ACK}), received(12, {STX, 0x45, 0x67, ETX, 0x20}), sent(13, {ACK})}),
         {"     0 мс  ПК→ФР  02 00 ** 45 03 **  команда 45: запрос режима",
          "     5 мс  ФР→ПК  06                 ACK (кадр принят)",
          "     5 мс  ПК→ФР  04                 EOT",
          "     9 мс  ФР→ПК  05                 ENQ (ФР начинает ответ)",
          "     9 мс  ПК→ФР  06                 ACK",
          "    12 мс  ФР→ПК  02 45 67 03 20     ответ: режим 67-Дополнительный.Ввод времени после "
          "замены ядра",
          "    13 мс  ПК→ФР  06                 ACK"},
         {"     0 мс  ПК→ФР  02 00 1E 45 03 58  команда 45: запрос режима",
          "     5 мс  ФР→ПК  06                 ACK (кадр принят)",
          "     5 мс  ПК→ФР  04                 EOT",
          "     9 мс  ФР→ПК  05                 ENQ (ФР начинает ответ)",
          "     9 мс  ПК→ФР  06                 ACK",
          "    12 мс  ФР→ПК  02 45 67 03 20     ответ: режим 67-Дополнительный.Ввод времени после "
          "замены ядра",
          "    13 мс  ПК→ФР  06                 ACK"}},
        {"mode reply with the mode behind 0x10, and one the table lacks",
         join({sent(0, modeFrame()), received(1, {STX, 0x45, DLE, DLE, 0x04, ETX, 0x00}),
               sent(2, modeFrame()), received(3, {STX, 0x45, 0x16, ETX, 0x00})}),
         {"     0 мс  ПК→ФР  02 00 ** 45 03 **  команда 45: запрос режима",
          "     1 мс  ФР→ПК  02 45 10 04 03 00  ответ: режим 04-Программирование.Ожидание команды; "
          "на линии: 02 45 10 10 04 03 00",
          "     2 мс  ПК→ФР  02 00 ** 45 03 **  команда 45: запрос режима",
          "     3 мс  ФР→ПК  02 45 16 03 00     ответ: режим 16 (нет в таблице режимов)"},
         {"     0 мс  ПК→ФР  02 00 1E 45 03 58  команда 45: запрос режима",
          "     1 мс  ФР→ПК  02 45 10 04 03 00  ответ: режим 04-Программирование.Ожидание команды; "
          "на линии: 02 45 10 10 04 03 00",
          "     2 мс  ПК→ФР  02 00 1E 45 03 58  команда 45: запрос режима",
          "     3 мс  ФР→ПК  02 45 16 03 00     ответ: режим 16 (нет в таблице режимов)"}},
        {"plain line",
         join({sent(0, buildPlainLineFrame(cp1251(u"Итог 12"), kPassword)), received(1, {ACK})}),
         {"     0 мс  ПК→ФР  02 00 ** 4C 88 E2 AE A3 20 31 32 03 **  команда 4C: строка «Итог 12»",
          "     1 мс  ФР→ПК  06                 ACK (кадр принят)"},
         {"     0 мс  ПК→ФР  02 00 1E 4C 88 E2 AE A3 20 31 32 03 15  команда 4C: строка «Итог 12»",
          "     1 мс  ФР→ПК  06                 ACK (кадр принят)"}},
        {"double line",
         join({sent(0, buildDoubleLineFrame(cp1251(u"Я 1"), kPassword)), received(1, {ACK})}),
         {"     0 мс  ПК→ФР  02 00 ** 4C 09 9F 20 09 31 03 **  команда 4C: строка двойной ширины "
          "«Я 1»",
          "     1 мс  ФР→ПК  06                 ACK (кадр принят)"},
         {"     0 мс  ПК→ФР  02 00 1E 4C 09 9F 20 09 31 03 DF  команда 4C: строка двойной ширины "
          "«Я 1»",
          "     1 мс  ФР→ПК  06                 ACK (кадр принят)"}},
        // Ё goes out unrecoded, so the register reads it as the letter its code page has there.
        {"bold line",
         join({sent(0, buildBoldLineFrame(cp1251(u"Ёж"), kPassword)), received(1, {ACK})}),
         {"     0 мс  ПК→ФР  команда 87: строка жирным «иж»",
          "                  02 00 ** 87 00 01 00 01 00 00 01 01 00 00 00 09",
          "                  A8 09 A6 03 **",
          "     1 мс  ФР→ПК  06                 ACK (кадр принят)"},
         {"     0 мс  ПК→ФР  команда 87: строка жирным «иж»",
          "                  02 00 1E 87 00 01 00 01 00 00 01 01 00 00 00 09",
          "                  A8 09 A6 03 94",
          "     1 мс  ФР→ПК  06                 ACK (кадр принят)"}},
        {"fiscal sign line",
         join({sent(0, buildFiscalSignLineFrame(cp1251(u"^ПРОДАЖА 0000012"), kPassword, buffer)),
               received(1, {ACK})}),
         {"     0 мс  ПК→ФР  команда 4C: строка со знаком ФП «^ПРОДАЖ[ФП]00012»",
          "                  02 00 ** 4C 5E 8F 90 8E 84 80 86 09 FC 09 F2 30",
          "                  30 30 31 32 03 **",
          "     1 мс  ФР→ПК  06                 ACK (кадр принят)"},
         {"     0 мс  ПК→ФР  команда 4C: строка со знаком ФП «^ПРОДАЖ[ФП]00012»",
          "                  02 00 1E 4C 5E 8F 90 8E 84 80 86 09 FC 09 F2 30",
          "                  30 30 31 32 03 21",
          "     1 мс  ФР→ПК  06                 ACK (кадр принят)"}},
        {"short fiscal sign line",
         join({sent(0, buildFiscalSignLineFrame("^", kPassword, buffer))}),
         {"     0 мс  ПК→ФР  02 00 ** 4C 5E 03 **  команда 4C: строка со знаком ФП «^»"},
         {"     0 мс  ПК→ФР  02 00 1E 4C 5E 03 0F  команда 4C: строка со знаком ФП «^»"}},
        {"unknown command",
         join({sent(0, {STX, 0x00, kPassword, 0x99, ETX, 0x86})}),
         {"     0 мс  ПК→ФР  02 00 ** 99 03 **  команда 99"},
         {"     0 мс  ПК→ФР  02 00 1E 99 03 86  команда 99"}},
        {"reply without its checksum",
         join({received(0, {STX, 0x00, 0x67, ETX}), timeouts(1, 1)}),
         {"     0 мс  ФР→ПК  02 00 67 03        ответ: 67-Нет бумаги, без контрольной суммы",
          "     1 мс  ФР→ПК                     нет ответа за 200 мс"}},
        {"reply too short for a code",
         join({received(0, {STX, ETX, 0x03})}),
         {"     0 мс  ФР→ПК  02 03 03           ответ без кода результата"}},
        {"reply cut off before ETX",
         join({received(0, {STX, 0x00, DLE, ETX}), timeouts(1, 2)}),
         {"     0 мс  ФР→ПК  02 00 03           ответ оборван до ETX; на линии: 02 00 10 03",
          "     1 мс  ФР→ПК                     нет ответа за 200 мс ×2"}},
        {"time-outs in a row make one line",
         join({timeouts(0, 50), received(10000, {ENQ}), timeouts(10001, 1, 20)}),
         {"     0 мс  ФР→ПК                     нет ответа за 200 мс ×50",
          " 10000 мс  ФР→ПК  05                 ENQ (ФР начинает ответ)",
          " 10001 мс  ФР→ПК                     нет ответа за 20 мс"}},
        {"reads of a closed port and a stopped read",
         join({sent(0, {ENQ}), sendFailedAt(0, 1), event1(Kind::ReadClosed, 0),
               event1(Kind::ReadStopped, 5)}),
         {"     0 мс  ПК→ФР  05 00              байты (не отправлено байт: 1)",
          "     0 мс  ФР→ПК                     чтение невозможно: порт закрыт",
          "     5 мс  ФР→ПК                     чтение прервано: остановлено"}},
        {"a probe that could not be sent",
         join({bytes(Kind::SendFailed, 0, {ENQ}), event1(Kind::ReadClosed, 0)}),
         {"     0 мс  ПК→ФР  05                 ENQ (не отправлено)",
          "     0 мс  ФР→ПК                     чтение невозможно: порт закрыт"}},
        {"opening, closing, the drain and stray bytes",
         join({opened(0, "COM3", 9600),
               opened(1, "COM4", 9600, Kind::OpenFailed, "нет такого порта"), drained(2, 12),
               stray(3, {0x41, 0x42}), event1(Kind::Closed, 4)}),
         {"     0 мс                            порт открыт: COM3, 9600",
          "     1 мс                            порт не открыт: COM4, 9600 (нет такого порта)",
          "     2 мс  ФР→ПК                     сброшено 12 байт",
          "     3 мс  ФР→ПК  41 42              неожиданные байты: 2",
          "     4 мс                            порт закрыт"}},
        {"unexpected bytes inside an exchange",
         join({sent(0, {ENQ}), received(1, {0x41, 0x42}), received(2, {ACK}),
               received(3, Bytes(17, 0x7F))}),
         {"     0 мс  ПК→ФР  05                 ENQ",
          "     1 мс  ФР→ПК  41 42              неожиданные байты",
          "     2 мс  ФР→ПК  06                 ACK (ФР готов)",
          "     3 мс  ФР→ПК  7F 7F 7F 7F 7F 7F 7F 7F 7F 7F 7F 7F 7F 7F 7F 7F  неожиданные байты",
          "     3 мс  ФР→ПК  7F                 неожиданные байты"}},
        {"each heading restarts the clock",
         join({sent(0, {ENQ}), heading(500, "Режим ФР"), sent(520, {ENQ})}),
         {"     0 мс  ПК→ФР  05                 ENQ", "—— 04:36:31.120  Режим ФР",
          "    20 мс  ПК→ФР  05                 ENQ"}},
    };
}

// A new kind of line needs only a new entry in the table, not a new test.
TEST(ExchangeLogFormat, OneLinePerStep) {
    for (const Case &c : cases()) {
        // Both checks let the loop go on after a failure, so one run reports every case that
        // differs, each under its name.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(format(c.events, false), c.masked);
        // A case without lines of its own for this run must come out exactly as when masked, which
        // shows that nothing in it was hidden. A case with a command frame therefore has to fill
        // in both lists.
        EXPECT_EQ(format(c.events, true), c.shown.empty() ? c.masked : c.shown);
    }
}

} // namespace
} // namespace tarvel
