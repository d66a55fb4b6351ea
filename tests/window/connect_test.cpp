// Connect and port search through the real window against tarvel-sim on pseudo-terminals.
#include "support/sim_process.h"
#include "window_fixture.h"

#include <QTextDocument>

#include <QComboBox>
#include <QLineEdit>
#include <QSettings>
#include <csignal>

using tarvel::testing::SimProcess;
using tarvel::testing::WindowTest;

namespace {

using Bytes = std::vector<std::uint8_t>;
const QString kReady = QStringLiteral("00-Ошибок нет"); // the status query's report after connect
// The search pause of searches that only walk their steps (the register's own is 300 ms).
constexpr int kShortPauseMs = 30;

class ConnectTest : public WindowTest {
protected:
    // The returned reference stays good when a later call grows the vector, because the vector
    // holds pointers and the SimProcess objects themselves never move. Tests rely on this when
    // they keep com1 and com2 side by side.
    SimProcess &sim(std::vector<std::string> options) {
        sims.push_back(std::make_unique<SimProcess>(std::move(options), portDir.string()));
        return *sims.back();
    }
    // Only fills in the two edit fields; nothing is opened or sent until a test clicks Button4.
    // The text goes in as typed, so names and speeds that no list would offer can be tried too.
    void choose(const QString &port, const QString &speed) {
        window->ComboBox1->setEditText(port);
        window->ComboBox2->setEditText(speed);
    }
    std::vector<std::unique_ptr<SimProcess>> sims;
};

// No port or speed is chosen here, so the test also relies on a fresh window starting with COM1
// and 115200.
TEST_F(ConnectTest, AReadyRegisterIsConnectedAndAnswersTheStatusQuery) {
    SimProcess &com1 = sim({"--name", "COM1", "--speed", "115200"});
    TForm1 &w = open();
    click(w.Button4);
    EXPECT_EQ(panel0(), "COM1");
    EXPECT_EQ(panel1(), kReady);
    EXPECT_TRUE(w.commPortDriver().Connected());
    EXPECT_EQ(w.probeAnswer(), "06");
    EXPECT_EQ(memo1().split('\n').size(), 5);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("ТАРВЕЛ-Б2"));
    // The connect's own probe, then the status query's probe and frame.
    Bytes frame = {0x05, 0x05, 0x02, 0x00, 0x30, 0x3F, 0x03, 0x30 ^ 0x3C};
    // The last frame byte is the XOR of those after 02: 00 ^ 30 ^ 3F ^ 03 = 0C. The simulator is
    // another process, so its record may trail the window and has to be waited for. Only the first
    // eight bytes are compared, since the window's side of the reply handshake follows them.
    ASSERT_TRUE(SimProcess::waitUntil([&] { return com1.bytesReceived().size() >= frame.size(); }));
    Bytes got = com1.bytesReceived();
    EXPECT_EQ(Bytes(got.begin(), got.begin() + frame.size()), frame);
}

// A NAK to the probe counts as a register that is there but occupied: the port stays open and the
// status query is skipped.
TEST_F(ConnectTest, ABusyRegisterIsReportedAndNotAskedAnythingElse) {
    SimProcess &com1 = sim({"--name", "COM1", "--speed", "9600", "--probe", "nak"});
    TForm1 &w = open();
    choose("COM1", "9600");
    click(w.Button4);
    EXPECT_EQ(panel0(), "COM1");
    EXPECT_EQ(panel1(), QStringLiteral("ФР занят.Скорость - 9600"));
    EXPECT_TRUE(w.commPortDriver().Connected());
    // Once the simulator has sent its NAK it must have taken the probe, so the record of received
    // bytes can be read. A lone 05 shows that no status frame followed.
    ASSERT_TRUE(SimProcess::waitUntil([&] { return !com1.bytesSent().empty(); }));
    EXPECT_EQ(com1.bytesReceived(), Bytes{0x05});
}

TEST_F(ConnectTest, ARegisterThatTurnsBusyForTheStatusQueryIsReportedBusy) {
    // Probe 1 is the connect's own, probe 2 the status query's.
    sim({"--name", "COM1", "--probe-at", "2=nak"});
    TForm1 &w = open();
    click(w.Button4);
    EXPECT_EQ(panel1(), QStringLiteral("ФР занят.Скорость - 115200"));
    // The query ended at its probe, so no report reached the memo; a completed one leaves five
    // lines there.
    EXPECT_EQ(memo1(), "");
    EXPECT_TRUE(w.commPortDriver().Connected());
}

TEST_F(ConnectTest, NoRegisterMeansNoLinkWhetherOrNotThePortOpens) {
    sim({"--name", "COM2", "--probe", "silent"});
    TForm1 &w = open();

    choose("COM2", "115200"); // the port opens, nothing answers: it stays open
    click(w.Button4);
    EXPECT_EQ(panel0(), "COM2");
    EXPECT_EQ(panel1(), QStringLiteral("Нет связи"));
    // With no byte received the probe answer reads "00", as against "06" from a ready register.
    EXPECT_EQ(w.probeAnswer(), "00");
    EXPECT_TRUE(w.commPortDriver().Connected());
    EXPECT_TRUE(w.StatusPanel1->toolTip().isEmpty());

    choose("COM5", "115200"); // no such port: closed, and the tooltip says why
    click(w.Button4);
    EXPECT_EQ(panel0(), "COM5");
    EXPECT_EQ(panel1(), QStringLiteral("Нет связи"));
    EXPECT_FALSE(w.commPortDriver().Connected());
    EXPECT_TRUE(w.StatusPanel1->toolTip().contains("COM5"));
    // Qt guesses from a tooltip's text whether to render it as markup, so ordinary wording must
    // not look like tags and a typed name that does must arrive escaped.
    EXPECT_FALSE(Qt::mightBeRichText(w.StatusPanel1->toolTip())) << "a plain sentence stays plain";

    // A name typed with markup is shown as typed, not rendered.
    choose("<b>COM5</b>", "115200");
    click(w.Button4);
    EXPECT_TRUE(w.StatusPanel1->toolTip().contains("&lt;b&gt;COM5&lt;/b&gt;"))
        << w.StatusPanel1->toolTip().toStdString();
}

// The four texts fail in different ways: letters, a number beyond the 32-bit limit of 2147483647,
// a blank between digits, and nothing at all.
TEST_F(ConnectTest, ASpeedTextThatIsNoWholeNumberIsRefusedBeforeAnythingIsSent) {
    SimProcess &com1 = sim({"--name", "COM1"});
    TForm1 &w = open();
    w.StatusPanel0->setText("before");
    w.StatusPanel1->setText("before");
    for (const QString &speed : {QStringLiteral("abc"), QStringLiteral("99999999999"),
                                 QStringLiteral("12 00"), QString()}) {
        // Emptied on each pass so that the count of one below belongs to this click alone.
        messages.clear();
        choose("COM1", speed);
        click(w.Button4);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text,
                  QStringLiteral("'%1' is not a valid integer value.").arg(speed));
        EXPECT_EQ(messages[0].caption, "Tarvel Print");
        EXPECT_EQ(messages[0].icon, OperatorDialogs::Icon::Error);
        // The refusal comes after the result panel is cleared but before the port panel is
        // written, so one is empty and the other keeps its old text.
        EXPECT_EQ(panel0(), "before");
        EXPECT_EQ(panel1(), "");
        EXPECT_FALSE(w.commPortDriver().Connected());
    }
    EXPECT_TRUE(com1.bytesReceived().empty());
}

// These texts do parse as integers, so no message box appears; the failure shows up later, as a
// port that would not open, with the reason in the tooltip.
TEST_F(ConnectTest, SpeedsTheLineCannotTakeLeaveThePortClosedWithNoLink) {
    sim({"--name", "COM1"});
    TForm1 &w = open();
    for (const QString &speed :
         {QStringLiteral("0"), QStringLiteral("-9600"), QStringLiteral("12345")}) {
        choose("COM1", speed);
        click(w.Button4);
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(panel1(), QStringLiteral("Нет связи"));
        EXPECT_FALSE(w.commPortDriver().Connected());
        EXPECT_FALSE(w.StatusPanel1->toolTip().isEmpty());
    }
}

TEST_F(ConnectTest, ConnectingElsewhereClosesTheOldPortAndUsesTheNewOne) {
    SimProcess &com1 = sim({"--name", "COM1"});
    SimProcess &com2 = sim({"--name", "COM2"});
    TForm1 &w = open();
    click(w.Button4);
    ASSERT_EQ(panel1(), kReady);
    choose("COM2", "115200");
    click(w.Button4);
    EXPECT_EQ(panel0(), "COM2");
    EXPECT_EQ(w.commPortDriver().devicePath(), com2.portPath());
    // Counted after the move to COM2, so a status query that still reached the old port would
    // raise the number.
    const std::size_t com1Bytes = com1.bytesReceived().size();
    click(w.Button15);
    EXPECT_EQ(panel1(), kReady);
    EXPECT_EQ(com1.bytesReceived().size(), com1Bytes);
}

TEST_F(ConnectTest, SearchFindsAReadyRegisterAtItsPortAndSpeedAndAsksItsStatus) {
    SimProcess &com3 = sim({"--name", "COM3", "--speed", "9600"});
    TForm1 &w = open();
    w.setLineTimings({.searchPauseMs = kShortPauseMs});
    w.StatusPanel0->setText("before");
    // The search tries seven speeds on each of nine ports, from 2400 up to 115200. COM1 and COM2
    // use up 14 steps, and 9600 is the third speed on COM3, which gives step 17.
    click(w.Button12);
    EXPECT_EQ(w.ComboBox1->currentText(), "COM3");
    EXPECT_EQ(w.ComboBox2->currentText(), "9600");
    EXPECT_EQ(panel0(), "COM3");
    EXPECT_EQ(panel1(), kReady);
    EXPECT_TRUE(w.commPortDriver().Connected());
    EXPECT_EQ(w.commPortDriver().baudRateValue(), 9600u);
    EXPECT_EQ(memo1().split('\n').size(), 5);
    // Probed at 2400 and 4800 first (unheard), then found at 9600: the seventeenth step.
    ASSERT_TRUE(SimProcess::waitUntil([&] { return com3.bytesReceived().size() >= 4; }));
    Bytes got = com3.bytesReceived();
    // Three of these are the search's probes at 2400, 4800 and 9600; the fourth opens the status
    // query that follows the find.
    EXPECT_EQ(Bytes(got.begin(), got.begin() + 4), (Bytes{0x05, 0x05, 0x05, 0x05}));
}

// The register sits at the very first step. Unlike a plain connect, which keeps the port open on a
// NAK, the search closes it but still leaves the found port and speed in the fields.
TEST_F(ConnectTest, SearchStopsAtABusyRegisterAndLeavesThePortClosed) {
    sim({"--name", "COM1", "--speed", "2400", "--probe", "nak"});
    TForm1 &w = open();
    click(w.Button12);
    EXPECT_EQ(w.ComboBox1->currentText(), "COM1");
    EXPECT_EQ(w.ComboBox2->currentText(), "2400");
    EXPECT_EQ(panel0(), "COM1");
    EXPECT_EQ(panel1(), QStringLiteral("ФР занят.Скорость - 2400"));
    EXPECT_FALSE(w.commPortDriver().Connected());
}

TEST_F(ConnectTest, SearchStartedWithAPortOpenClosesItAndBeginsAtCom1) {
    SimProcess &com2 = sim({"--name", "COM2"});
    sim({"--name", "COM1", "--speed", "2400"});
    TForm1 &w = open();
    choose("COM2", "115200");
    click(w.Button4);
    ASSERT_EQ(panel1(), kReady);
    // Taken once the connect has finished, so the equal count at the end shows that the search
    // sent COM2 nothing more.
    const std::size_t com2Bytes = com2.bytesReceived().size();
    click(w.Button12);
    EXPECT_EQ(panel0(), "COM1");
    EXPECT_EQ(w.ComboBox2->currentText(), "2400");
    EXPECT_TRUE(w.commPortDriver().devicePath().ends_with("/COM1"));
    EXPECT_EQ(com2.bytesReceived().size(), com2Bytes);
}

// Every step pauses, on a shortened pause; the search test of the exchanges keeps the real one.
TEST_F(ConnectTest, AFruitlessSearchWalksAllSixtyThreeStepsAndEndsOnCom9At115200) {
    TForm1 &w = open();
    w.setLineTimings({.searchPauseMs = kShortPauseMs});
    w.StatusPanel0->setText("before");
    auto start = std::chrono::steady_clock::now();
    click(w.Button12);
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(panel1(), QStringLiteral("Нет связи.СОМ порт отключен."));
    // The port panel is written only on a find, whereas the two fields follow the search and stay
    // at its last step.
    EXPECT_EQ(panel0(), "before");
    EXPECT_EQ(w.ComboBox1->currentText(), "COM9");
    EXPECT_EQ(w.ComboBox2->currentText(), "115200");
    EXPECT_FALSE(w.commPortDriver().Connected());
    // 63 steps at 30 ms make at least 1.89 s, so a search that skipped its pauses would finish too
    // soon.
    EXPECT_GE(seconds, 63 * kShortPauseMs / 1000.0);
    EXPECT_LT(seconds, 60.0);
    // The settings file is read only after the window has closed, and it then holds the last
    // step's port and speed.
    closeWindow();
    QSettings stored(QString::fromStdString(settingsFile()), QSettings::IniFormat);
    EXPECT_EQ(stored.value("Port/prt").toString(), "COM9");
    EXPECT_EQ(stored.value("Skor/skt").toString(), "115200");
}

TEST_F(ConnectTest, BytesArrivingWhileTheWindowIsIdleAreDrained) {
    SimProcess &com1 = sim({"--name", "COM1", "--flood-on-usr1", "300"});
    TForm1 &w = open();
    click(w.Button4);
    ASSERT_EQ(panel1(), kReady);
    const std::size_t sentBefore = com1.bytesSent().size();
    com1.sendSignal(SIGUSR1);
    ASSERT_TRUE(SimProcess::waitUntil([&] { return com1.bytesSent().size() >= sentBefore + 300; }));
    QTest::qWait(300); // the window idles: its drain runs every 50 ms
    // Had the 300 stray bytes stayed in the input, this query's probe would read one of them in
    // place of the ACK. The wait above leaves room for about six drain runs.
    click(w.Button15);
    EXPECT_EQ(w.probeAnswer(), "06");
    EXPECT_EQ(panel1(), kReady);
    EXPECT_EQ(memo1().split('\n').size(), 5);
}

TEST_F(ConnectTest, ADeviceThatHangsUpMidExchangeLeavesAUsableWindowAndReconnects) {
    sim({"--name", "COM1", "--fault", "hangup@1"});
    TForm1 &w = open();
    auto start = std::chrono::steady_clock::now();
    click(w.Button4); // the status query's frame makes the register hang up
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A vanished device has to end the exchange early instead of running through every wait for a
    // reply.
    EXPECT_LT(seconds, 5.0);
    EXPECT_FALSE(w.commPortDriver().Connected());
    EXPECT_EQ(panel1(), QStringLiteral("Нет ответа от ФР-Ошибка"));
    EXPECT_EQ(memo1(), QStringLiteral("Нет данных от ФР"));
    // Why no reply came: the device is gone.
    EXPECT_TRUE(w.StatusPanel1->toolTip().contains(QStringLiteral("устройство пропало")))
        << w.StatusPanel1->toolTip().toStdString();

    // The fault is tied to frame 1, which the first click used up, so the same simulator answers
    // this time. The click must open the port anew, because the hang-up left it closed.
    click(w.Button4);
    EXPECT_EQ(panel1(), kReady);
    EXPECT_TRUE(w.commPortDriver().Connected());
}

} // namespace
