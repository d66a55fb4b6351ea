// The operator's stops while an exchange runs: the start button turns into the stop button, the
// second click of a double-click is no stop, a print job's first stop ends it after its line and
// the second at once, the other start buttons do nothing; and where the focus goes.
#include "presenter_fixture.h"

#include <algorithm>

using tarvel::Control;
using tarvel::testing::kReady;
using tarvel::testing::PresenterTest;
using tarvel::testing::SimProcess;

namespace {

class StopAndFocusTest : public PresenterTest {
protected:
    // The frames (STX) the register has taken in so far.
    std::size_t framesReceived() const {
        const std::vector<std::uint8_t> bytes = register_->bytesReceived();
        return static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), 0x02));
    }
    // Waits until the register has taken one more frame than `before`: the exchange then waits
    // for its reply. (The register's trace wakes no wait of the window's thread.)
    void waitForFrameSent(std::size_t before = 0) {
        ASSERT_TRUE(SimProcess::waitUntil([&] { return framesReceived() > before; }, 20000));
    }
    // Twenty lines to print.
    void fillMemo2() {
        std::string text;
        for (int i = 1; i <= 20; ++i)
            text += "line " + std::to_string(i) + "\n";
        view->texts[Control::Memo2] = text;
    }
};

TEST_F(StopAndFocusTest, TheSecondClickOfADoubleClickIsNoStopButEscIs) {
    // The register takes the connect's status query slowly.
    sim({"--name", "COM1", "--fault", "enq-delay=30000@1"});
    tarvel::OperatorPresenter &p = open();
    view->doubleClickMs = 60000;
    p.Button4Click();
    EXPECT_EQ(shown(Control::Button4), "Остановить");
    waitForFrameSent();

    p.Button4Click(); // within the double-click's time of the start
    EXPECT_TRUE(p.exchangeRunning());
    EXPECT_EQ(shown(Control::Button4), "Остановить");
    // The other start buttons are disabled, and their handlers do nothing meanwhile.
    for (Control other :
         {Control::Button12, Control::Button15, Control::Button2, Control::Button48})
        EXPECT_FALSE(view->enabled(other));
    view->texts[Control::Memo2] = "text";
    p.Button15Click();
    p.Button2Click();
    p.Button12Click();
    p.Button48Click();
    EXPECT_EQ(shown(Control::Button15), "Состояние");
    EXPECT_EQ(shown(Control::StatusPanel1), "Нет связи");

    p.requestStop(false); // Esc
    EXPECT_EQ(shown(Control::Button4), "Остановка…");
    ASSERT_TRUE(waitForExchange(5000));
    EXPECT_EQ(shown(Control::StatusPanel1), "Обмен остановлен.");
    EXPECT_EQ(shown(Control::Memo1), "");
    EXPECT_EQ(shown(Control::Button4), "Подключить");
    for (Control button : {Control::Button4, Control::Button12, Control::Button15, Control::Button2,
                           Control::Button48})
        EXPECT_TRUE(view->enabled(button));
}

TEST_F(StopAndFocusTest, AStoppedQuerySaysSo) {
    for (const Control button : {Control::Button15, Control::Button2}) {
        SCOPED_TRACE(button == Control::Button15 ? "status" : "mode");
        renewView();
        tarvel::OperatorPresenter &p = connectTo({"--fault", "enq-delay=30000@2"});
        const std::size_t before = framesReceived();
        button == Control::Button15 ? p.Button15Click() : p.Button2Click();
        waitForFrameSent(before);
        p.requestStop(true);
        ASSERT_TRUE(waitForExchange(5000));
        EXPECT_EQ(shown(Control::StatusPanel1), "Обмен остановлен.");
        EXPECT_EQ(shown(Control::Memo1), "");
        presenter.reset();
        register_.reset();
    }
}

// Found ready on COM1 at 2400, the register keeps silent after the status query's frame. The
// step texts show as they happen; a stop then cuts only the query: the search has found the
// register, so the boxes keep its port and speed and the port stays open, as after any find.
TEST_F(StopAndFocusTest, ASearchStoppedInItsStatusQueryKeepsWhatItFound) {
    sim({"--name", "COM1", "--speed", "2400", "--fault", "silent-after-frame"});
    tarvel::OperatorPresenter &p = open();
    view->texts[Control::ComboBox1] = "COM4";
    view->texts[Control::ComboBox2] = "19200";
    view->texts[Control::StatusPanel0] = "COM4";
    p.Button12Click();
    waitForFrameSent();
    // While the query waits: found, ready, and the bar names the step.
    EXPECT_TRUE(view->runUntil([&] { return view->progress.format == "Состояние ФР"; }));
    EXPECT_EQ(shown(Control::StatusPanel0), "COM1");
    EXPECT_EQ(shown(Control::StatusPanel1), "ФР готов.Скорость - 2400");
    p.requestStop(true);
    ASSERT_TRUE(waitForExchange(5000));
    EXPECT_EQ(shown(Control::StatusPanel1), "ФР найден: COM1, 2400; запрос состояния остановлен.");
    EXPECT_EQ(shown(Control::StatusPanel0), "COM1");
    EXPECT_EQ(shown(Control::ComboBox1), "COM1");
    EXPECT_EQ(shown(Control::ComboBox2), "2400");
    EXPECT_EQ(shown(Control::Memo1), "");
    EXPECT_TRUE(p.commPortDriver().Connected());
    EXPECT_EQ(p.probeAnswer(), "06");
    EXPECT_TRUE(view->timerRunning) << "the open port is drained between exchanges";
    EXPECT_FALSE(view->progress.shown);
}

// The register keeps silent after the first print line's frame.
TEST_F(StopAndFocusTest, APrintJobsFirstStopWaitsForItsLineTheSecondStopsAtOnce) {
    tarvel::OperatorPresenter &p = connectTo({"--fault", "silent-after-frame@2"});
    ASSERT_EQ(shown(Control::StatusPanel1), kReady);
    fillMemo2();
    const std::size_t before = framesReceived();
    p.Button48Click();
    EXPECT_EQ(shown(Control::Button48), "Остановить печать");
    EXPECT_TRUE(view->readOnly.count(Control::Memo2));
    EXPECT_FALSE(view->enabled(Control::N2)) << "opening a file would replace what is printed";
    // While it runs the button's texts are still its own: the rest text is kept.
    EXPECT_EQ(p.buttonTexts(Control::Button48),
              (std::vector<std::string>{"Печать", "Остановить печать", "Остановка…"}));
    waitForFrameSent(before);

    p.Button48Click();
    EXPECT_EQ(shown(Control::Button48), "Остановка…");
    EXPECT_FALSE(waitForExchange(300)) << "the line being printed is still waited for";

    const auto stopping = std::chrono::steady_clock::now();
    p.Button48Click();
    ASSERT_TRUE(waitForExchange(5000));
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::seconds(3))
        << "not the line's whole time-out";
    EXPECT_EQ(shown(Control::StatusPanel1), "Печать остановлена. Напечатано строк: 0 из 20.");
    EXPECT_EQ(shown(Control::Button48), "Печать");
    EXPECT_FALSE(view->readOnly.count(Control::Memo2));
    EXPECT_TRUE(view->enabled(Control::N2));
    EXPECT_FALSE(view->progress.shown);
}

TEST_F(StopAndFocusTest, APrintJobStopsAfterTheLineBeingPrinted) {
    tarvel::OperatorPresenter &p = connectTo({"--fault", "enq-delay=150"});
    fillMemo2();
    p.Button48Click();
    ASSERT_TRUE(view->runUntil([&] { return view->progress.value >= 3; }));
    const int lineWhenStopped = view->progress.value;
    EXPECT_EQ(view->progress.maximum, 20);
    p.Button48Click();
    ASSERT_TRUE(waitForExchange(10000));
    ASSERT_TRUE(SimProcess::waitUntil([&] {
        return register_->tapeLines().size() >= static_cast<std::size_t>(lineWhenStopped);
    }));
    const std::size_t printed = register_->tapeLines().size();
    EXPECT_LE(printed, static_cast<std::size_t>(lineWhenStopped) + 1);
    EXPECT_EQ(shown(Control::StatusPanel1),
              "Печать остановлена. Напечатано строк: " + std::to_string(printed) + " из 20.");
}

TEST_F(StopAndFocusTest, TheFocusGoesToTheStopButtonAndComesBackUnlessTheOperatorMovedIt) {
    struct Case {
        const char *name;
        Control movedTo; // None: the operator left it alone
        Control after;
    };
    const Case cases[] = {
        {"left alone", Control::None, Control::Button15},
        {"moved to the memo", Control::Memo2, Control::Memo2},
        {"moved to a disabled box", Control::ComboBox1, Control::Button15},
    };
    tarvel::OperatorPresenter &p = connectTo({});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        view->focused = Control::Edit33;
        view->disabled.erase(Control::ComboBox1);
        p.Button15Click();
        EXPECT_EQ(view->focus(), Control::Button15) << "typing must change nothing";
        if (c.movedTo != Control::None) view->focused = c.movedTo;
        if (c.movedTo == Control::ComboBox1) view->disabled.insert(Control::ComboBox1);
        ASSERT_TRUE(waitForExchange());
        EXPECT_EQ(view->focused, c.after);
    }
}

} // namespace
