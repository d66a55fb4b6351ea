// What the controls say after each way a connect, a port search, a status query and a mode
// query can end, against tarvel-sim.
#include "exchanges/port_search.h"
#include "presenter_fixture.h"

using tarvel::Control;
using tarvel::testing::kReady;
using tarvel::testing::PresenterTest;

namespace {

class ExchangeOutcomesTest : public PresenterTest {};

// Each row runs a whole connect against its own simulated register, or against none. Both the
// silent row and the missing port end with the same panel text and probe "00", so only the
// connection state, the timer and the tooltip tell them apart.
TEST_F(ExchangeOutcomesTest, AConnectEndsReadyBusySilentOrRefused) {
    struct Case {
        const char *name;
        std::vector<std::string> sim; // empty: no register at all
        std::string port;
        std::string panel1, probe;
        // Tells whether the port stays open, not whether the register answered: the silent row
        // shows no link and still expects true.
        bool connected;
    };
    const Case cases[] = {
        {"ready", {"--name", "COM1"}, "COM1", kReady, "06", true},
        {"busy",
         {"--name", "COM1", "--probe", "nak"},
         "COM1",
         "ФР занят.Скорость - 115200",
         "15",
         true},
        {"silent", {"--name", "COM1", "--probe", "silent"}, "COM1", "Нет связи", "00", true},
        {"no such port", {}, "COM5", "Нет связи", "00", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.sim.empty()) sim(c.sim);
        // FakeView only ever counts exchangesFinished up, so a view kept from the row before would
        // reach 2 here and fail the check for exactly one.
        renewView();
        view->texts[Control::ComboBox1] = c.port;
        view->texts[Control::ComboBox2] = "115200";
        // A marker that only a ready connect replaces with the model; the busy, silent and
        // unopened rows must leave it alone.
        view->texts[Control::Caption] = "Before";
        tarvel::OperatorPresenter &p = open();
        p.Button4Click();
        ASSERT_TRUE(waitForExchange());
        EXPECT_EQ(shown(Control::StatusPanel0), c.port);
        EXPECT_EQ(shown(Control::StatusPanel1), c.panel1);
        EXPECT_EQ(p.probeAnswer(), c.probe);
        EXPECT_EQ(p.commPortDriver().Connected(), c.connected);
        // The idle drain runs while a port is open, and only then.
        EXPECT_EQ(view->timerRunning, c.connected);
        EXPECT_EQ(view->exchangesFinished, 1);
        // A busy register leaves the port open too, but the status lines and the model appear only
        // after a ready answer.
        if (c.panel1 == kReady) {
            EXPECT_EQ(view->displayLines(Control::Memo1).size(), 5u);
            EXPECT_EQ(shown(Control::Caption), "ТАРВЕЛ-Б2");
        } else {
            EXPECT_EQ(shown(Control::Memo1), "");
            EXPECT_EQ(shown(Control::Caption), "Before");
        }
        // The tooltip says why a port did not open, and is empty when it did.
        const std::string &tip = view->toolTips[Control::StatusPanel1];
        EXPECT_EQ(tip.empty(), c.connected) << tip;
        // COM5 occurs only in the row that fails, so finding it shows that the tooltip names the
        // port asked for. In the other rows the tooltip is empty and both sides are false.
        EXPECT_EQ(tip.find("COM5") != std::string::npos, !c.connected) << tip;
        EXPECT_TRUE(view->messages.empty());
        // Both go before the next row, so no open port or running register is carried over into
        // it.
        presenter.reset();
        register_.reset();
    }
}

TEST_F(ExchangeOutcomesTest, ASpeedThatIsNoWholeNumberIsRefusedBeforeAnythingIsSent) {
    tarvel::OperatorPresenter &p = open();
    // The last two characters are capital letters O, not zeros, so the text looks like 9600 but is
    // no number.
    view->texts[Control::ComboBox2] = "96OO";
    view->texts[Control::StatusPanel1] = "before";
    p.Button4Click();
    // Nothing is waited for here: the refusal happens inside the click itself, so the message is
    // already recorded and no exchange has started.
    EXPECT_FALSE(p.exchangeRunning());
    ASSERT_EQ(view->messages.size(), 1u);
    EXPECT_EQ(view->messages[0].caption, "Tarvel Print");
    EXPECT_EQ(view->messages[0].text, "'96OO' is not a valid integer value.");
    EXPECT_EQ(view->messages[0].icon, tarvel::OperatorView::Icon::Error);
    // The click clears the panel even though it then refuses the speed.
    EXPECT_EQ(shown(Control::StatusPanel1), "");
}

TEST_F(ExchangeOutcomesTest, ASearchFindsTheRegisterOrSaysThereIsNone) {
    struct Case {
        const char *name;
        std::vector<std::string> sim;
        std::string port, speed, panel0, panel1;
    };
    const Case cases[] = {
        {"found", {"--name", "COM3", "--speed", "9600"}, "COM3", "9600", "COM3", kReady},
        {"found busy",
         {"--name", "COM1", "--speed", "2400", "--probe", "nak"},
         "COM1",
         "2400",
         "COM1",
         "ФР занят.Скорость - 2400"},
        // Every step tried: the boxes show the last, panel 0 stays as it was.
        {"none", {}, "COM9", "115200", "before", "Нет связи.СОМ порт отключен."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.sim.empty()) sim(c.sim);
        renewView();
        // The list must hold the speeds, because showChoice records a chosen item only when the
        // text matches one. For "9600" that is index 2, which the check after the search looks up
        // again.
        view->lists[Control::ComboBox2] = {"2400",  "4800",  "9600",  "19200",
                                           "38400", "57600", "115200"};
        tarvel::OperatorPresenter &p = open();
        // The row without a register goes through every step, so the pause between steps is cut to
        // 1 ms.
        p.setLineTimings({.searchPauseMs = 1});
        view->texts[Control::StatusPanel0] = "before";
        p.Button12Click();
        // Posted calls run only when the test pumps them, so these two checks see just what the
        // click did itself: the boxes locked and the count at 0.
        EXPECT_TRUE(view->disabled.count(Control::ComboBox1));
        EXPECT_EQ(view->progress.format, "0 из " + std::to_string(tarvel::kSearchSteps));
        ASSERT_TRUE(waitForExchange());
        EXPECT_EQ(shown(Control::ComboBox1), c.port);
        EXPECT_EQ(shown(Control::ComboBox2), c.speed);
        // The box's list follows, so its selection is the item shown.
        EXPECT_EQ(view->lists[Control::ComboBox2][view->chosenItem[Control::ComboBox2]], c.speed);
        EXPECT_EQ(shown(Control::StatusPanel0), c.panel0);
        EXPECT_EQ(shown(Control::StatusPanel1), c.panel1);
        EXPECT_FALSE(view->disabled.count(Control::ComboBox1));
        EXPECT_FALSE(view->disabled.count(Control::ComboBox2));
        EXPECT_FALSE(view->progress.shown);
        EXPECT_EQ(shown(Control::Button12), "Поиск ФР");
        presenter.reset();
        // A register left running here could be found by the last row, which expects none.
        register_.reset();
    }
}

TEST_F(ExchangeOutcomesTest, TheQueriesShowTheirAnswerOrThatNoneCame) {
    struct Case {
        const char *name;
        std::vector<std::string> sim;
        Control button;
        std::string memo, panel1;
    };
    // The numbers in the fault options count from the start of the connect, which must still end
    // ready. Frame 2 and probe 3 are therefore the first ones that belong to the query.
    const Case cases[] = {
        {"mode",
         {"--mode-reply", "00"},
         Control::Button2,
         "ФР в режиме \"Выбор\"",
         "Режим 00-ФР в режиме \"Выбор\""},
        {"mode outside the table",
         {"--mode-reply", "16"},
         Control::Button2,
         "",
         "Режим 16 (нет в таблице режимов)"},
        // The register keeps silent after the query's frame: the reads are waited out.
        {"status unanswered",
         {"--fault", "silent-after-frame@2"},
         Control::Button15,
         "Нет данных от ФР",
         "Нет ответа от ФР-Ошибка"},
        // Busy: only the probe goes out, and panel 1 keeps what it said.
        {"status busy", {"--probe-at", "3=nak"}, Control::Button15, "", "unchanged"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        tarvel::OperatorPresenter &p = connectTo(c.sim);
        ASSERT_EQ(shown(Control::StatusPanel1), kReady);
        // Set after the connect, so the shorter wait applies to the query alone; the unanswered
        // row has to sit its reads out.
        p.setLineTimings({.inputMs = 60});
        // Replaces the ready text left by the connect, so a panel the query never touched can be
        // told from one it wrote again.
        view->texts[Control::StatusPanel1] = "unchanged";
        c.button == Control::Button2 ? p.Button2Click() : p.Button15Click();
        // The connect had filled the memo with status lines, so finding it empty before any posted
        // call has run proves that the click clears it.
        EXPECT_EQ(shown(Control::Memo1), "") << "cleared as the query starts";
        ASSERT_TRUE(waitForExchange());
        EXPECT_EQ(shown(Control::Memo1), c.memo);
        EXPECT_EQ(shown(Control::StatusPanel1), c.panel1);
        presenter.reset();
        register_.reset();
    }
}

TEST_F(ExchangeOutcomesTest, AStatusQueryShowsFiveLinesAndTheModelInTheCaption) {
    tarvel::OperatorPresenter &p = connectTo({"--model", "1B"});
    // The connect has already filled the caption and the memo. Overwriting both makes sure that
    // what is checked below comes from this query.
    view->texts[Control::Caption] = "";
    view->texts[Control::Memo1] = "old";
    p.Zapros_sostoyanie();
    ASSERT_TRUE(waitForExchange());
    EXPECT_EQ(view->displayLines(Control::Memo1).size(), 5u);
    EXPECT_EQ(shown(Control::Caption), "ТАРВЕЛ-Б2");
    EXPECT_EQ(shown(Control::StatusPanel1), kReady);
    EXPECT_EQ(p.probeAnswer(), "06");
    EXPECT_FALSE(p.replyHex().empty());
}

} // namespace
