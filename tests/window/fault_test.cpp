// Faults on the line and bad operator input, end to end through the window against tarvel-sim:
// the tool returns within the exchange's read limits, shows the texts it should, and the next
// exchange works.
#include "support/sim_process.h"
#include "window_fixture.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <csignal>
#include <fstream>

using tarvel::testing::SimProcess;
using tarvel::testing::WindowTest;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;
const QString kOk = QStringLiteral("00-Ошибок нет");
const QString kNoAnswer = QStringLiteral("Нет ответа от ФР-Ошибка");
const QString kNoData = QStringLiteral("Нет данных от ФР");
constexpr double kRead = 0.2; // the input time-out, in seconds
// The input time-out of the fault cases that only wait out their reads; one case keeps the real
// figure.
constexpr int kShortReadMs = 60;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

class FaultTest : public WindowTest {
protected:
    // Runs the status query and gives its wall time.
    double statusQuery() {
        auto start = Clock::now();
        click(window->Button15);
        return secondsSince(start);
    }
    void expectNextExchangeWorks() {
        click(window->Button15);
        EXPECT_EQ(panel1(), kOk);
        EXPECT_EQ(memo1().split('\n').size(), 5);
    }
};

struct LineFault {
    const char *name;
    std::vector<std::string> options;
    QString panel, memo;
    double maxReads;          // the reads the exchange may wait out, each up to the input time-out
    long trailingBytes = 0;   // bytes 0x41 the register goes on sending after the exchange
    bool realTimeOut = false; // waits out the real input time-out rather than a short one
};

class LineFaults : public FaultTest, public ::testing::WithParamInterface<LineFault> {};

TEST_P(LineFaults, TheQueryEndsInTimeWithTheRightTextsAndTheNextOneWorks) {
    const LineFault &fault = GetParam();
    TForm1 &w = connectTo(fault.options);
    ASSERT_EQ(panel1(), kOk);
    const double read = fault.realTimeOut ? kRead : kShortReadMs / 1000.0;
    if (!fault.realTimeOut) w.setLineTimings({.inputMs = kShortReadMs});
    double seconds = statusQuery();
    EXPECT_EQ(panel1(), fault.panel);
    EXPECT_EQ(memo1(), fault.memo);
    EXPECT_LT(seconds, fault.maxReads * read + 2.0);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("ТАРВЕЛ-Б2")); // kept from the connect
    // Whatever the register still sends after the exchange, the idle window drains it.
    ASSERT_TRUE(SimProcess::waitUntil([&] {
        const Bytes sent = register_->bytesSent();
        return std::count(sent.begin(), sent.end(), 0x41) >= fault.trailingBytes;
    }));
    QTest::qWait(200);
    expectNextExchangeWorks();
}

const QString kFiveLines = QStringLiteral("Режим ФР -01\nДата  31.12.24\nВремя  23-59\n"
                                          "Зав.номер  00012345\nКоличество смен -  0042");

INSTANTIATE_TEST_SUITE_P(
    Faults, LineFaults,
    ::testing::Values(
        // Silence after ENQ: 1 + 1 handshake reads, 50 waiting for STX, 2 closing reads.
        LineFault{
            "SilentAfterEnq", {"--fault", "silent-after-enq@2"}, kNoAnswer, kNoData, 54, 0, true},
        // The reply stops after five bytes: the collection ends at the first silent read.
        LineFault{"CutShort", {"--fault", "cut-reply=5@2"}, kOk, kNoData, 4},
        // A reply without its ETX keeps every byte that came.
        LineFault{"NoEtx", {"--fault", "no-etx@2"}, kOk, kFiveLines, 4},
        // A wrong byte in place of ACK: no ENQ ever comes, 51 reads.
        LineFault{"WrongByteForAck", {"--fault", "frame-answer=41@2"}, kNoAnswer, kNoData, 52},
        // No ENQ after the EOT.
        LineFault{"NoEnq", {"--fault", "no-enq@2"}, kNoAnswer, kNoData, 52},
        // Garbage before the reply's STX is passed over.
        LineFault{"GarbageBeforeReply", {"--fault", "garbage=FF004115@2"}, kOk, kFiveLines, 2},
        // A register slow to announce its reply is waited for.
        LineFault{"SlowEnq", {"--fault", "enq-delay=700@2"}, kOk, kFiveLines, 10},
        // A flood instead of the reply: bounded by the reads the exchange allows.
        LineFault{"FloodInsteadOfReply", {"--fault", "flood=5000@2"}, kNoAnswer, kNoData, 4, 5000}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(FaultTest, SilenceAfterTheProbeReportsNoLinkAndSendsNothingMore) {
    register_ =
        std::make_unique<SimProcess>(std::vector<std::string>{"--name", "COM1", "--probe-at",
                                                              "1=silent", "--probe-at", "3=silent"},
                                     portDir.string());
    TForm1 &w = open();
    auto start = Clock::now();
    click(w.Button4);
    EXPECT_LT(secondsSince(start), 2 * kRead + 1.0);
    EXPECT_EQ(panel1(), QStringLiteral("Нет связи"));
    EXPECT_EQ(w.probeAnswer(), "00");
    EXPECT_TRUE(w.commPortDriver().Connected());
    click(w.Button15); // probe 2 answered: the status query runs
    EXPECT_EQ(panel1(), kOk);
    w.StatusPanel1->setText("kept");
    click(w.Button2); // probe 3 silent: nothing sent after it, nothing changed
    EXPECT_EQ(panel1(), "kept");
    EXPECT_EQ(memo1(), "");
    expectNextExchangeWorks();
}

TEST_F(FaultTest, AFloodWhileIdleIsDrainedAndTheWindowStaysResponsive) {
    TForm1 &w = connectTo({"--flood-on-usr1", "200000"});
    ASSERT_EQ(panel1(), kOk);
    const std::size_t before = register_->bytesSent().size();
    register_->sendSignal(SIGUSR1);
    // While the flood lasts, the window's event loop keeps turning: a zero timer fires promptly.
    ASSERT_TRUE(SimProcess::waitUntil(
        [&] {
            auto start = Clock::now();
            QTest::qWait(20);
            EXPECT_LT(secondsSince(start), 1.0);
            return register_->bytesSent().size() >= before + 200000;
        },
        60000));
    QTest::qWait(200);
    EXPECT_TRUE(w.commPortDriver().Connected());
    expectNextExchangeWorks();
}

TEST_F(FaultTest, PortNamesThatAreNoSerialPortsAreRefusedAndLeftUntouched) {
    std::ofstream(root / "receipt.txt") << "keep";
    std::filesystem::create_directories(root / "folder");
    std::filesystem::create_symlink(root / "receipt.txt", portDir / "COM4");
    TForm1 &w = open();
    const QStringList names = {QString::fromStdString((root / "receipt.txt").string()),
                               "/dev/null",
                               QString::fromStdString((root / "folder").string()),
                               QString::fromStdString((root / "absent").string()),
                               "COM4",
                               QString(5000, 'C'),
                               QStringLiteral("Порт №1")};
    for (const QString &name : names) {
        SCOPED_TRACE(name.left(60).toStdString());
        w.ComboBox1->setEditText(name);
        click(w.Button4);
        EXPECT_EQ(panel1(), QStringLiteral("Нет связи"));
        EXPECT_EQ(panel0(), name);
        EXPECT_FALSE(w.commPortDriver().Connected());
        EXPECT_FALSE(w.StatusPanel1->toolTip().isEmpty());
    }
    std::ifstream in(root / "receipt.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
    EXPECT_FALSE(std::filesystem::exists(root / "absent"));
    EXPECT_TRUE(messages.empty());
}

TEST_F(FaultTest, OddPasswordTextsGiveTheirPasswordByteAndNothingWorse) {
    TForm1 &w = connectTo({});
    const struct {
        QString text;
        std::uint8_t password;
    } cases[] = {
        {QString(300, 'A'), 0xAA},        // only the first 300 mod 256 = 44 digits count
        {QString(256, '1'), 0x00},        // a count of 0 gives 0
        {QStringLiteral("пароль"), 0x00}, // Cyrillic is no hexadecimal digit
        {QStringLiteral(" 1F"), 0x00},    // neither is a blank
        {QStringLiteral("1 F"), 0x00},    {QString(), 0x00},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.left(20).toStdString());
        const std::size_t before = register_->bytesReceived().size();
        w.Edit33->setText(c.text);
        click(w.Button2);
        ASSERT_TRUE(
            SimProcess::waitUntil([&] { return register_->bytesReceived().size() >= before + 7; }));
        Bytes got = register_->bytesReceived();
        EXPECT_EQ(Bytes(got.begin() + static_cast<long>(before),
                        got.begin() + static_cast<long>(before) + 7),
                  (Bytes{0x05, 0x02, 0x00, c.password, 0x45, 0x03,
                         static_cast<std::uint8_t>(c.password ^ 0x46)}));
    }
}

TEST_F(FaultTest, AHugeMemoIsCountedQuicklyAndSkippedAtOnceWithThePortClosed) {
    TForm1 &w = open();
    QString text;
    for (int i = 0; i < 30000; ++i)
        text += QStringLiteral("Строка номер %1\n").arg(i);
    w.Memo2->setPlainText(text);
    auto start = Clock::now();
    EXPECT_EQ(w.memo2DisplayLines().size(), 30000);
    click(w.Button48); // no port open: every probe fails at once, nothing is sent
    EXPECT_LT(secondsSince(start), 30.0);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(w.probeAnswer(), "00");
}

TEST_F(FaultTest, VeryLongLinesInEachStylePrintAsTheirDisplayLines) {
    TForm1 &w = connectTo({});
    QString text;
    for (const QString &marker :
         {QString(), QStringLiteral("!"), QStringLiteral("?"), QStringLiteral("^")})
        text += marker + QString(2000, QChar(0x0416)) + "\n";
    w.Memo2->setPlainText(text);
    const QStringList lines = w.memo2DisplayLines();
    ASSERT_GT(lines.size(), 4 * 2000 / 40);
    for (const QString &line : lines)
        EXPECT_LE(line.size(), 40);
    click(w.Button48);
    ASSERT_TRUE(SimProcess::waitUntil(
        [&] { return register_->tapeLines().size() >= static_cast<std::size_t>(lines.size()); },
        30000));
    EXPECT_EQ(panel1(), kOk);
    expectNextExchangeWorks();
}

} // namespace
