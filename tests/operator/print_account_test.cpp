// What the window tells of an exchange as it goes and when it ends: a print job counts the lines
// the register took and says how far a cut or stopped job got, and a connect shows each step's
// text while the next step waits.
#include "presenter_fixture.h"

#include <algorithm>
#include <chrono>

using tarvel::Control;
using tarvel::testing::kReady;
using tarvel::testing::PresenterTest;
using tarvel::testing::SimProcess;

namespace {

class PrintAccountTest : public PresenterTest {
protected:
    std::size_t countReceived(std::uint8_t byte) const {
        const std::vector<std::uint8_t> bytes = register_->bytesReceived();
        return static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), byte));
    }
    void fillMemo2(int lines) {
        std::string text;
        for (int i = 1; i <= lines; ++i)
            text += "line " + std::to_string(i) + "\n";
        view->texts[Control::Memo2] = text;
    }
};

// Probes 1 and 2 are the connect's: line k of the job is probe k + 2.
TEST_F(PrintAccountTest, AJobThatDidNotPrintEveryLineSaysHowFarItGot) {
    struct Case {
        const char *name;
        std::vector<std::string> options;
        std::size_t printed;
        std::string panel1;
    };
    const Case cases[] = {
        {"every line", {}, 4, kReady},
        {"the register falls silent after line 2",
         {"--probe-at", "5=silent", "--probe-at", "6=silent"},
         2,
         "Печать прервана: нет ответа от ФР. Напечатано строк: 2 из 4."},
        {"busy for the last line",
         {"--probe-at", "6=nak"},
         3,
         "Печать прервана: ФР занят. Напечатано строк: 3 из 4."},
        {"busy for line 2 only",
         {"--probe-at", "4=nak"},
         3,
         "Напечатано строк: 3 из 4; не напечатана строка 2 (ФР занят)."},
        // Frame 1 is the connect's status query: line k of the job is frame k + 1.
        {"line 2 taken, its reply lost, the register answering again from line 3",
         {"--fault", "no-enq@3"},
         4,
         "Напечатано строк: 3 из 4; ответ на строку 2 не получен."},
        {"line 2 refused with NAK",
         {"--fault", "frame-answer=15@3"},
         3,
         "Напечатано строк: 3 из 4; не напечатана строка 2 (ФР отказал в приёме строки (NAK))."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        renewView();
        tarvel::OperatorPresenter &p = connectTo(c.options);
        fillMemo2(4);
        p.Button48Click();
        ASSERT_TRUE(waitForExchange());
        EXPECT_EQ(shown(Control::StatusPanel1), c.panel1);
        ASSERT_TRUE(
            SimProcess::waitUntil([&] { return register_->tapeLines().size() >= c.printed; }));
        EXPECT_EQ(register_->tapeLines().size(), c.printed);
        presenter.reset();
        register_.reset();
    }
}

// While the register keeps silent past a second, the bar says the job waits for it, and for how
// long, instead of standing on the last line's count as if all were well; the next line's
// answer puts the count back. A query, which shows no bar of its own, says it too.
TEST_F(PrintAccountTest, ALongSilenceIsShownAsAWaitForTheRegister) {
    tarvel::OperatorPresenter &p = connectTo({"--fault", "no-enq@3", "--fault", "no-enq@6"});
    fillMemo2(4);
    p.Button48Click();
    const auto waiting = [&](const std::string &text) {
        return view->runUntil([&] { return view->progress.format == text; }, 20000);
    };
    EXPECT_TRUE(waiting("1 из 4 — ждём ответа ФР: 1 с")) << view->progress.format;
    EXPECT_TRUE(waiting("1 из 4 — ждём ответа ФР: 2 с")) << view->progress.format;
    EXPECT_TRUE(waiting("2 из 4")) << view->progress.format;
    ASSERT_TRUE(waitForExchange());
    EXPECT_FALSE(view->progress.shown);

    p.Button15Click(); // frame 6: no reply comes either
    EXPECT_TRUE(waiting("Ждём ответа ФР: 1 с")) << view->progress.format;
    ASSERT_TRUE(waitForExchange());
}

// A register that refuses a line with NAK has said all it will: the job goes on at once rather
// than waiting out fifty reads (ten seconds) for a reply that cannot come.
TEST_F(PrintAccountTest, ALineRefusedWithNakIsNotWaitedOut) {
    tarvel::OperatorPresenter &p = connectTo({"--fault", "frame-answer=15@2"});
    fillMemo2(2);
    const auto started = std::chrono::steady_clock::now();
    p.Button48Click();
    ASSERT_TRUE(waitForExchange());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_EQ(shown(Control::StatusPanel1),
              "Напечатано строк: 1 из 2; не напечатана строка 1 (ФР отказал в приёме строки "
              "(NAK)).");
}

// The register takes line 1 (its ACK comes) and is slow to announce the reply: the second stop
// cuts that reply, yet the line is on the receipt and is counted.
TEST_F(PrintAccountTest, ALineTheRegisterTookCountsWhenASecondStopCutsItsReply) {
    tarvel::OperatorPresenter &p = connectTo({"--fault", "enq-delay=30000@2"});
    fillMemo2(20);
    const std::size_t eotsBefore = countReceived(0x04);
    p.Button48Click();
    // The tool answers the register's ACK to the line with EOT.
    ASSERT_TRUE(SimProcess::waitUntil([&] { return countReceived(0x04) > eotsBefore; }, 20000));
    p.requestStop(false);
    EXPECT_FALSE(waitForExchange(300)) << "the first stop waits for the line's reply";
    p.requestStop(false);
    ASSERT_TRUE(waitForExchange(5000));
    EXPECT_EQ(shown(Control::StatusPanel1),
              "Печать остановлена. Напечатано строк: 1 из 20; ответ на строку 1 не дочитан.");
    EXPECT_EQ(register_->tapeLines().size(), 1u);
}

// The connect's status query waits: panel 1 already says the register answered the probe, and
// the progress bar names each step; then the query's report replaces the step's text.
TEST_F(PrintAccountTest, AConnectShowsEachStepWhenItHappens) {
    sim({"--fault", "enq-delay=2000@1"});
    tarvel::OperatorPresenter &p = open();
    p.Button4Click();
    EXPECT_EQ(view->progress.format, "Подключение: COM1, 115200");
    EXPECT_TRUE(view->progress.shown);
    ASSERT_TRUE(view->runUntil([&] { return view->progress.format == "Состояние ФР"; }));
    EXPECT_EQ(shown(Control::StatusPanel1), "ФР готов к работе.Скорость - 115200");
    EXPECT_TRUE(p.exchangeRunning());
    ASSERT_TRUE(waitForExchange());
    EXPECT_EQ(shown(Control::StatusPanel1), kReady);
    EXPECT_FALSE(view->progress.shown);
}

} // namespace
