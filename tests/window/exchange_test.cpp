// The window while an exchange runs: it keeps turning its event loop, one exchange at a time,
// progress in the status bar, and the search and the print job stop when asked.
#include "exchanges/port_search.h"
#include "support/sim_process.h"
#include "window_fixture.h"

#include <QElapsedTimer>
#include <QProgressBar>
#include <QSettings>
#include <QTimer>

#include <fstream>

using tarvel::testing::SimProcess;
using tarvel::testing::WindowTest;

namespace {

class ExchangeTest : public WindowTest {
protected:
    std::vector<QPushButton *> startButtons() const {
        return {window->Button4, window->Button12, window->Button15, window->Button2,
                window->Button48};
    }
};

// The event loop's longest pause while `work` runs, measured by a timer that ticks every
// millisecond on the window's thread.
template <typename Work> qint64 longestEventLoopPause(Work work) {
    QElapsedTimer sinceTick;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { longest = std::max(longest, sinceTick.restart()); });
    sinceTick.start();
    ticker.start();
    work();
    return longest;
}

TEST_F(ExchangeTest, TheWindowKeepsTurningWhileTheRegisterIsWaitedFor) {
    // Silent after the status frame: the reply reader waits out fifty reads.
    register_ = std::make_unique<SimProcess>(
        std::vector<std::string>{"--name", "COM1", "--fault", "silent-after-frame@2"},
        portDir.string());
    TForm1 &w = open();
    click(w.Button4);
    ASSERT_EQ(panel1(), QStringLiteral("00-Ошибок нет"));
    // The status query's fifty reads on a short time-out, yet long enough for the simulator's
    // answer to the probe before the frame on a loaded machine.
    w.setLineTimings({.inputMs = 60});

    bool sawItRunning = false;
    const qint64 longest = longestEventLoopPause([&] {
        press(w.Button15);
        sawItRunning = w.exchangeRunning();
        // The button that started it stops it; the others wait.
        for (QPushButton *button : startButtons())
            EXPECT_EQ(button->isEnabled(), button == w.Button15)
                << button->objectName().toStdString();
        EXPECT_EQ(w.Button15->text(), QStringLiteral("О&становить"));
        ASSERT_TRUE(waitForExchange());
    });
    EXPECT_TRUE(sawItRunning);
    // Generous: a loaded machine may hold any thread a while, but never for a whole exchange.
    EXPECT_LT(longest, 500);
    EXPECT_EQ(panel1(), QStringLiteral("Нет ответа от ФР-Ошибка"));
    for (QPushButton *button : startButtons())
        EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();
}

TEST_F(ExchangeTest, ASearchShowsItsStepsAndStopsOnTheButtonOrEsc) {
    for (const bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "Esc" : "the button");
        TForm1 &w = open();
        // Nothing in the port folder: every step fails to open and pauses.
        w.ComboBox1->setEditText("COM7");
        w.ComboBox2->setEditText("4800");
        w.StatusPanel0->setText("COM7");

        QElapsedTimer searching;
        searching.start();
        press(w.Button12);
        EXPECT_EQ(w.Button12->text(), QStringLiteral("О&становить поиск"));
        EXPECT_TRUE(w.Button12->isEnabled());
        EXPECT_FALSE(w.Button4->isEnabled());
        // Step 3 begins after two pauses: past a double-click's time, so a click is a stop.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return progress()->isVisible() && progress()->value() >= 3; }, 20000));
        // The register's own search pause, in real time, after each of the first two steps (the
        // other search tests shorten it).
        EXPECT_GE(searching.elapsed(), 2 * tarvel::LineTimings{}.searchPauseMs);
        EXPECT_EQ(progress()->maximum(), 63);
        // The boxes follow the search.
        EXPECT_EQ(w.ComboBox1->currentText(), "COM1");
        const int step = progress()->value();
        ASSERT_LE(step, 7);
        EXPECT_EQ(w.ComboBox2->currentText().toStdString(), tarvel::kSpeedChoices[step - 1]);

        QElapsedTimer stopping;
        stopping.start();
        if (byEscape)
            QTest::keyClick(&w, Qt::Key_Escape);
        else
            press(w.Button12);
        ASSERT_TRUE(waitForExchange(5000));
        EXPECT_LT(stopping.elapsed(), 2000); // within half a second on a quiet machine

        EXPECT_EQ(panel1(), QStringLiteral("Поиск остановлен."));
        EXPECT_EQ(panel0(), "COM7");
        EXPECT_EQ(w.ComboBox1->currentText(), "COM7");
        EXPECT_EQ(w.ComboBox2->currentText(), "4800");
        EXPECT_EQ(w.Button12->text(), QStringLiteral("Пои&ск ФР"));
        EXPECT_FALSE(progress()->isVisible());
        EXPECT_FALSE(w.commPortDriver().Connected());
        closeWindow();
    }
}

TEST_F(ExchangeTest, APrintJobStopsAfterTheLineBeingPrinted) {
    // Each line waits a while for the register's announcement, so the job takes seconds.
    register_ = std::make_unique<SimProcess>(
        std::vector<std::string>{"--name", "COM1", "--fault", "enq-delay=150"}, portDir.string());
    TForm1 &w = open();
    click(w.Button4);
    const std::size_t connectBytes = register_->bytesReceived().size();
    w.PageControl1->setCurrentIndex(2);

    press(w.Button48);
    EXPECT_EQ(w.Button48->text(), QStringLiteral("Ост&ановить печать"));
    EXPECT_TRUE(w.Memo2->isReadOnly());
    EXPECT_FALSE(w.N2->isEnabled()) << "opening a file would replace the text being printed";
    // Three lines of 150 ms each: past a double-click's time, so the click is a stop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return progress()->value() >= 3; }, 20000));
    const int lineWhenStopped = progress()->value();
    EXPECT_EQ(progress()->maximum(), 20);
    press(w.Button48);
    ASSERT_TRUE(waitForExchange(10000));

    // The line being printed when the stop came was finished; none after it was begun.
    ASSERT_TRUE(SimProcess::waitUntil([&] {
        return register_->tapeLines().size() >= static_cast<std::size_t>(lineWhenStopped);
    }));
    const std::size_t printed = register_->tapeLines().size();
    EXPECT_GE(printed, static_cast<std::size_t>(lineWhenStopped));
    EXPECT_LE(printed, static_cast<std::size_t>(lineWhenStopped) + 1);
    const std::vector<std::uint8_t> received = register_->bytesReceived();
    ASSERT_GT(received.size(), connectBytes);
    EXPECT_EQ(received.back(), 0x06) << "the last line's closing ACK ends what was sent";
    EXPECT_EQ(w.Button48->text(), QStringLiteral("Печ&ать"));
    EXPECT_FALSE(w.Memo2->isReadOnly());
    EXPECT_TRUE(w.N2->isEnabled());
    EXPECT_FALSE(progress()->isVisible());
    // A stopped job does not look finished.
    EXPECT_EQ(panel1(),
              QStringLiteral("Печать остановлена. Напечатано строк: %1 из 20.").arg(printed));
}

TEST_F(ExchangeTest, ClosingTheWindowStopsTheExchangeAndStoresTheSettings) {
    register_ = std::make_unique<SimProcess>(
        std::vector<std::string>{"--name", "COM1", "--fault", "silent-after-frame@2"},
        portDir.string());
    TForm1 &w = open();
    click(w.Button4);
    w.ComboBox2->setEditText("9600");
    press(w.Button15); // ten seconds of silence to wait out
    ASSERT_TRUE(w.exchangeRunning());
    QElapsedTimer closing;
    closing.start();
    w.close();
    EXPECT_LT(closing.elapsed(), 1000);
    EXPECT_FALSE(w.exchangeRunning());
    EXPECT_FALSE(w.commPortDriver().Connected());
    QSettings stored(QString::fromStdString(settingsFile().string()), QSettings::IniFormat);
    EXPECT_EQ(stored.value("Skor/skt").toString(), "9600");
    window.reset();
}

} // namespace
