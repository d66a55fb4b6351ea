// Every exchange of the window against tarvel-sim: connect, the port search, the status and
// mode queries, the print job byte for byte, the refusal of a line that cannot be printed, the
// stop of each exchange, and the exchange log that recorded them all from the start.
#include "support/sample_receipt_tape.h"
#include "window_fixture.h"

#include <commctrl.h>

#include <algorithm>

namespace tarvel::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A caption as it reads: without the '&' that marks its Alt+letter.
std::wstring withoutMnemonic(std::wstring text) {
    if (const auto at = text.find(L'&'); at != std::wstring::npos) text.erase(at, 1);
    return text;
}

const std::wstring kReady = L"00-Ошибок нет";

// The bytes a register took in, from its trace ("SECONDS RX XX").
Bytes received(const std::string &trace) {
    Bytes bytes;
    for (const std::string &line : fileLines(trace)) {
        const std::size_t rx = line.find(" RX ");
        if (rx != std::string::npos)
            bytes.push_back(
                static_cast<std::uint8_t>(std::stoul(line.substr(rx + 4), nullptr, 16)));
    }
    return bytes;
}

class Exchanges : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        needSims();
        if (IsSkipped()) return;
        tape = environment("TARVEL_WINE_SIM_TAPE");
        trace = environment("TARVEL_WINE_SIM_TRACE");
        silentTrace = environment("TARVEL_WINE_SILENT_TRACE");
    }
    win::MainWindow &connectTo(const std::string &port) {
        win::MainWindow &w = window ? *window : open();
        setText(Control::ComboBox1, platform::wideFromUtf8(port));
        setText(Control::ComboBox2, L"115200");
        click(Control::Button4);
        EXPECT_TRUE(waitForExchange());
        return w;
    }
    std::vector<std::string> tapeSince(std::size_t before, std::size_t expected) {
        pumpUntil([&] { return fileLines(tape).size() >= before + expected; }, 5000);
        std::vector<std::string> lines = fileLines(tape);
        lines.erase(lines.begin(), lines.begin() + static_cast<long>(before));
        for (std::string &line : lines)
            line = tapeLineTrimmed(line);
        return lines;
    }
    std::string tape, trace, silentTrace;
};

TEST_F(Exchanges, ConnectStatusAndModeShowTheRegistersAnswers) {
    win::MainWindow &w = connectTo(simPort);
    EXPECT_EQ(panel(0), platform::wideFromUtf8(simPort));
    EXPECT_EQ(panel(1), kReady);
    EXPECT_EQ(text(w.handle()), L"ТАРВЕЛ-Б2") << "the status query names the model";
    EXPECT_TRUE(w.presenter().commPortDriver().Connected());
    EXPECT_FALSE(text(Control::Memo1).empty());
    EXPECT_EQ(GetFocus(), control(Control::Button4)) << "the focus is back on its button";

    // Panel 1 names the mode after a mode reply, whose second byte is no result code.
    for (auto [query, panel1] :
         {std::pair{Control::Button15, kReady},
          std::pair{Control::Button2, std::wstring(L"Режим 01-Регистрация.Ожидание команды")}}) {
        SCOPED_TRACE(static_cast<int>(query));
        const std::size_t before = received(trace).size();
        setText(Control::Memo1, L"old");
        click(query);
        ASSERT_TRUE(waitForExchange());
        EXPECT_GT(received(trace).size(), before) << "the register got the query's frames";
        EXPECT_NE(text(Control::Memo1), L"old");
        EXPECT_FALSE(text(Control::Memo1).empty());
        EXPECT_EQ(panel(1), panel1);
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(Exchanges, TheSearchFindsTheRegisterAtAnotherPortAndSpeed) {
    win::MainWindow &w = open();
    shortenTimings();
    setText(Control::ComboBox1, L"COM1");
    setText(Control::ComboBox2, L"9600");
    click(Control::Button12);
    EXPECT_EQ(text(Control::Button12), L"О&становить поиск");
    EXPECT_FALSE(IsWindowEnabled(control(Control::ComboBox1)));
    // The boxes follow the search as it goes, with the progress bar showing its step.
    ASSERT_TRUE(pumpUntil([&] { return IsWindowVisible(w.progressBar()) != FALSE; }));
    EXPECT_EQ(SendMessageW(w.progressBar(), PBM_GETRANGE, FALSE, 0), 63);
    ASSERT_TRUE(waitForExchange(60000));
    EXPECT_EQ(text(Control::ComboBox1), platform::wideFromUtf8(simPort));
    EXPECT_EQ(text(Control::ComboBox2), L"115200");
    EXPECT_EQ(panel(0), platform::wideFromUtf8(simPort));
    EXPECT_EQ(panel(1), kReady);
    EXPECT_EQ(text(Control::Button12), L"Пои&ск ФР");
    EXPECT_TRUE(IsWindowEnabled(control(Control::ComboBox1)));
    EXPECT_FALSE(IsWindowVisible(w.progressBar()));
}

TEST_F(Exchanges, TheSampleReceiptPrintsItsTwentyLinesInTheirStyles) {
    connectTo(simPort);
    const std::size_t before = fileLines(tape).size();
    click(Control::Button48);
    ASSERT_TRUE(waitForExchange(60000));
    EXPECT_EQ(tapeSince(before, 20), kSampleReceiptTape);
    EXPECT_EQ(panel(1), kReady);
    EXPECT_TRUE(dialogs.messages.empty());
}

// The frames of a marker alone and of an empty line, byte for byte, each in its handshake.
TEST_F(Exchanges, MarkersAloneSendTheirStylesFramesByteForByte) {
    connectTo(simPort);
    const std::size_t before = received(trace).size();
    const std::size_t tapeBefore = fileLines(tape).size();
    setText(Control::Memo2, L"!\r\n?\r\n\r\n");
    click(Control::Button48);
    ASSERT_TRUE(waitForExchange());
    ASSERT_EQ(tapeSince(tapeBefore, 3).size(), 3u);
    const Bytes bold = {0x05, 0x02, 0x00, 0x30, 0x87, 0x00, 0x01, 0x00, 0x01,
                        0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x03, 0x30 ^ 0x84};
    const Bytes empty = {0x05, 0x02, 0x00, 0x30, 0x4C, 0x03, 0x30 ^ 0x4F};
    Bytes expected;
    for (const Bytes *frame : {&bold, &empty, &empty}) {
        expected.insert(expected.end(), frame->begin(), frame->end());
        expected.insert(expected.end(), {0x04, 0x06, 0x06});
    }
    Bytes got = received(trace);
    got.erase(got.begin(), got.begin() + static_cast<long>(before));
    EXPECT_EQ(got, expected);
}

// A line with a character the register cannot print is refused whole, naming it, with the
// window's caption and the cursor on the character: nothing sent.
TEST_F(Exchanges, AnUnprintableCharacterIsNamedAndNothingIsSent) {
    connectTo(simPort);
    const std::size_t before = received(trace).size();
    setText(Control::Memo2, L"ИТОГ\r\n\U0001F600 100.00\r\n");
    click(Control::Button48);
    ASSERT_TRUE(waitForExchange());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].caption, L"Tarvel Print");
    EXPECT_EQ(dialogs.messages[0].flags, static_cast<UINT>(MB_ICONERROR));
    EXPECT_NE(dialogs.messages[0].text.find(L"Строка 2, позиция 1"), std::wstring::npos)
        << platform::utf8FromWide(dialogs.messages[0].text);
    EXPECT_EQ(received(trace).size(), before);
    // The selection covers both halves of the character, after "ИТОГ" and its CR LF.
    DWORD start = 0, end = 0;
    SendMessageW(control(Control::Memo2), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 6u);
    EXPECT_EQ(end, 8u);
}

// Each exchange waits on a register that never answers; Esc or its button stops it at once,
// and panel 1 says it was stopped.
TEST_F(Exchanges, EveryExchangeStopsAtOnce) {
    win::MainWindow &w = open();
    struct Case {
        Control button;
        bool byEscape;
        std::wstring stopped; // panel 1 after the stop
    };
    LineTimings slow;
    slow.inputMs = 20000;
    slow.searchPauseMs = 20000;
    for (const Case &c :
         {Case{Control::Button4, true, L"Обмен остановлен."},
          Case{Control::Button15, false, L"Обмен остановлен."},
          Case{Control::Button2, true, L"Обмен остановлен."},
          Case{Control::Button48, true, L"Печать остановлена. Напечатано строк: 0 из 20."},
          Case{Control::Button12, false, L"Поиск остановлен."}}) {
        SCOPED_TRACE(static_cast<int>(c.button));
        setText(Control::ComboBox1, platform::wideFromUtf8(silentPort));
        setText(Control::ComboBox2, L"115200");
        w.presenter().setLineTimings(slow);
        const std::wstring rest = text(c.button);
        const std::size_t before = received(silentTrace).size();
        const auto started = std::chrono::steady_clock::now();
        click(c.button);
        ASSERT_TRUE(w.presenter().exchangeRunning());
        // The register has the probe (the search: its first step's wait) and a click can no
        // longer be the second half of a double-click.
        if (c.button != Control::Button12) {
            ASSERT_TRUE(pumpUntil([&] { return received(silentTrace).size() > before; }));
        }
        ASSERT_TRUE(pumpUntil([&] {
            return std::chrono::steady_clock::now() - started >
                   std::chrono::milliseconds(GetDoubleClickTime() + 50);
        }));
        ASSERT_TRUE(w.presenter().exchangeRunning());
        const auto stopping = std::chrono::steady_clock::now();
        // A print job's first stop waits for its line; the second stops at once.
        for (int i = 0; i < (c.button == Control::Button48 ? 2 : 1); ++i) {
            if (c.byEscape) {
                SetFocus(control(c.button));
                key(VK_ESCAPE, false);
            } else {
                SendMessageW(control(c.button), BM_CLICK, 0, 0);
            }
            // Acknowledged at once, before the exchange's end comes back.
            EXPECT_EQ(withoutMnemonic(text(c.button)), L"Остановка…");
        }
        ASSERT_TRUE(waitForExchange(5000));
        EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::seconds(3));
        EXPECT_EQ(panel(1), c.stopped);
        EXPECT_EQ(text(c.button), rest);
        EXPECT_TRUE(IsWindowEnabled(control(Control::Button4)));
    }
}

// The log recorded the connect before its window was ever opened, password byte masked.
TEST_F(Exchanges, TheLogWindowShowsWhatWasRecordedFromTheStart) {
    win::MainWindow &w = connectTo(simPort);
    SendMessageW(w.handle(), WM_COMMAND, MAKEWPARAM(win::kIdShowLog, 0), 0);
    win::LogWindow &log = w.exchangeLog();
    ASSERT_NE(log.handle(), nullptr);
    EXPECT_EQ(text(log.handle()), L"Журнал обмена");
    EXPECT_EQ(text(log.showPasswordBox()), L"Показывать пароль");
    const std::wstring masked = text(log.view());
    EXPECT_FALSE(masked.empty());
    SendMessageW(log.showPasswordBox(), BM_CLICK, 0, 0);
    pump();
    EXPECT_TRUE(log.passwordShown());
    const std::wstring shown = text(log.view());
    EXPECT_NE(shown, masked) << "the password byte shows only when asked";
    EXPECT_EQ(std::count(shown.begin(), shown.end(), L'\n'),
              std::count(masked.begin(), masked.end(), L'\n'));
    // New lines join while the window is open.
    click(Control::Button15);
    ASSERT_TRUE(waitForExchange());
    ASSERT_TRUE(pumpUntil([&] { return text(log.view()).size() > shown.size(); }, 3000));

    // "Сохранить журнал…" writes it under the name given, ".txt" added to a bare one.
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring bare = std::wstring(temp) + L"журнал окна";
    DeleteFileW((bare + L".txt").c_str());
    dialogs.answers.push_back({bare, 1});
    SendMessageW(w.handle(), WM_COMMAND, MAKEWPARAM(win::kIdSaveLog, 0), 0);
    pump();
    const std::vector<std::string> saved = fileLines(bare + L".txt");
    DeleteFileW((bare + L".txt").c_str());
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(saved[0].rfind("Tarvel Print ", 0), 0u) << saved[0];
    EXPECT_NE(std::find(saved.begin(), saved.end(), "Пароль: показан"), saved.end());
    ASSERT_FALSE(dialogs.messages.empty());
    EXPECT_EQ(dialogs.messages.back().text, L"Файл  сохранен.");
}

} // namespace
} // namespace tarvel::testing
