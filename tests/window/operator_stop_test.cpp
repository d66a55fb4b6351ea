// The window as an operator meets it while an exchange runs against tarvel-sim: every exchange
// can be stopped, a stop is acknowledged at once and a second one is immediate, a stopped search
// or print job says so and leaves no port open (but the one a search found the register on),
// the focus stays where typing changes nothing, and every text a button takes shows whole.
#include "exchanges/port_search.h"
#include "support/sim_process.h"
#include "window_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressBar>
#include <QStyleOptionButton>
#include <QTabWidget>

#include <algorithm>

using tarvel::testing::SimProcess;
using tarvel::testing::WindowTest;

namespace {

const QString kStopPending = QStringLiteral("Ост&ановка…"); // the print button's
const QString kExchangeStopped = QStringLiteral("Обмен остановлен.");

class OperatorStopTest : public WindowTest {
protected:
    // The frames (STX) the register has taken in so far.
    std::size_t framesReceived() const {
        const std::vector<std::uint8_t> bytes = register_->bytesReceived();
        return static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), 0x02));
    }
    // Waits until the register holds its `frame`-th frame unanswered, and until a click can no
    // longer count as the second half of the double-click that started the exchange.
    void waitForSilentFrame(std::size_t frame, const QElapsedTimer &started) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return framesReceived() >= frame; }, 20000));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return started.elapsed() > QApplication::doubleClickInterval(); }, 20000));
        ASSERT_TRUE(window->exchangeRunning());
    }
};

// Found at step 1, the register keeps silent after the status query's frame; a stop during that
// query keeps what the search found: the boxes, panel 0 and the open port, and the next query
// goes to that register.
TEST_F(OperatorStopTest, ASearchStoppedDuringItsStatusQueryKeepsTheRegisterFound) {
    register_ =
        std::make_unique<SimProcess>(std::vector<std::string>{"--name", "COM1", "--speed", "2400",
                                                              "--fault", "silent-after-frame@1"},
                                     portDir.string());
    TForm1 &w = open();
    w.ComboBox1->setEditText("COM4");
    w.ComboBox2->setEditText("19200");
    w.StatusPanel0->setText("COM4");

    QElapsedTimer started;
    press(w.Button12);
    started.start(); // once the exchange has started
    waitForSilentFrame(1, started);
    // The closing query is a phase of its own, and still the search's to stop.
    EXPECT_EQ(progress()->format(), QStringLiteral("Состояние ФР"));
    EXPECT_EQ(panel1(), QStringLiteral("ФР готов.Скорость - 2400"));
    EXPECT_EQ(w.Button12->text(), QStringLiteral("О&становить поиск"));
    EXPECT_TRUE(w.Button12->isEnabled());

    QElapsedTimer stopping;
    stopping.start();
    press(w.Button12);
    ASSERT_TRUE(waitForExchange(5000));
    EXPECT_LT(stopping.elapsed(), 3000) << "the query's reads end at once";
    EXPECT_EQ(panel1(), QStringLiteral("ФР найден: COM1, 2400; запрос состояния остановлен."));
    EXPECT_EQ(panel0(), "COM1");
    EXPECT_EQ(w.ComboBox1->currentText(), "COM1");
    EXPECT_EQ(w.ComboBox2->currentText(), "2400");
    EXPECT_TRUE(w.commPortDriver().Connected());
    EXPECT_EQ(w.Button12->text(), QStringLiteral("Пои&ск ФР"));

    // The next status query asks the register found.
    w.PageControl1->setCurrentIndex(1);
    click(w.Button15);
    EXPECT_EQ(panel1(), QStringLiteral("00-Ошибок нет"));
}

// The register keeps silent after the first print line's frame: the first stop shows at once
// that it is pending, the second (the button or Esc) ends the job at once.
TEST_F(OperatorStopTest, AStopIsAcknowledgedAtOnceAndASecondOneStopsAtOnce) {
    for (const bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "Esc" : "the button");
        register_ = std::make_unique<SimProcess>(
            std::vector<std::string>{"--name", "COM1", "--fault", "silent-after-frame@2"},
            portDir.string());
        TForm1 &w = open();
        click(w.Button4);
        ASSERT_EQ(panel1(), QStringLiteral("00-Ошибок нет"));
        w.PageControl1->setCurrentIndex(2);

        QElapsedTimer started;
        press(w.Button48);
        started.start(); // once the exchange has started
        EXPECT_EQ(w.Button48->text(), QStringLiteral("Ост&ановить печать"));
        waitForSilentFrame(2, started);

        press(w.Button48);
        EXPECT_EQ(w.Button48->text(), kStopPending);
        EXPECT_TRUE(w.exchangeRunning()) << "the line being printed is still waited for";

        QElapsedTimer stopping;
        stopping.start();
        if (byEscape)
            QTest::keyClick(&w, Qt::Key_Escape);
        else
            press(w.Button48);
        ASSERT_TRUE(waitForExchange(5000));
        EXPECT_LT(stopping.elapsed(), 3000) << "not the line's whole 10 s";
        EXPECT_EQ(panel1(), QStringLiteral("Печать остановлена. Напечатано строк: 0 из 20."));
        EXPECT_EQ(w.Button48->text(), QStringLiteral("Печ&ать"));
        EXPECT_TRUE(w.Button48->isEnabled());
        closeWindow();
        register_.reset();
    }
}

// Connect, status and mode to a register silent after each frame: each stops at once, by Esc or
// by its own button, and says it was stopped.
TEST_F(OperatorStopTest, EveryExchangeStopsAtOnceAndSaysItWasStopped) {
    register_ = std::make_unique<SimProcess>(
        std::vector<std::string>{"--name", "COM1", "--fault", "silent-after-frame@1", "--fault",
                                 "silent-after-frame@2", "--fault", "silent-after-frame@3"},
        portDir.string());
    TForm1 &w = open();
    struct Case {
        QPushButton *button;
        int page;
        bool byEscape;
        QString stopText; // with the Alt+letter of the caption at rest
    };
    std::size_t frame = 0;
    for (const Case &c : {Case{w.Button4, 0, true, QStringLiteral("Ос&тановить")},
                          Case{w.Button15, 1, false, QStringLiteral("О&становить")},
                          Case{w.Button2, 1, true, QStringLiteral("Ос&тановить")}}) {
        SCOPED_TRACE(c.button->objectName().toStdString());
        w.PageControl1->setCurrentIndex(c.page);
        const QString rest = c.button->text();
        w.StatusPanel1->setText("before");
        QElapsedTimer started;
        press(c.button);
        started.start(); // once the exchange has started
        EXPECT_EQ(c.button->text(), c.stopText);
        EXPECT_TRUE(c.button->isEnabled());
        waitForSilentFrame(++frame, started);

        QElapsedTimer stopping;
        stopping.start();
        if (c.byEscape)
            QTest::keyClick(&w, Qt::Key_Escape);
        else
            press(c.button);
        ASSERT_TRUE(waitForExchange(5000));
        EXPECT_LT(stopping.elapsed(), 3000);
        EXPECT_EQ(panel1(), kExchangeStopped);
        EXPECT_EQ(memo1(), "");
        EXPECT_EQ(c.button->text(), rest);
    }
}

// Enter on a button starts its exchange; the focus stays on that button, where typing changes
// nothing, and is there when the exchange ends.
TEST_F(OperatorStopTest, TheFocusStaysOnTheButtonThatStartedTheExchange) {
    // Silent after the probes: each exchange waits out two reads.
    register_ = std::make_unique<SimProcess>(
        std::vector<std::string>{"--name", "COM1", "--probe", "silent"}, portDir.string());
    TForm1 &w = open();
    w.Edit33->setText("30");
    for (QPushButton *button : {w.Button4, w.Button15}) {
        SCOPED_TRACE(button->objectName().toStdString());
        w.PageControl1->setCurrentWidget(button->parentWidget());
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Return);
        ASSERT_TRUE(w.exchangeRunning());
        EXPECT_EQ(w.focusWidget(), button);
        QTest::keyClicks(w.focusWidget(), "ab");
        ASSERT_TRUE(waitForExchange());
        EXPECT_EQ(w.focusWidget(), button);
        EXPECT_EQ(w.Edit33->text(), "30");
        EXPECT_FALSE(memo1().contains("ab"));
    }
}

// Each button's contents rectangle takes every text the button can show, in its own font: no
// machine font is assumed, only measured.
TEST_F(OperatorStopTest, EveryTextOfEveryButtonFitsIt) {
    TForm1 &w = open();
    const std::vector<std::pair<QPushButton *, QStringList>> buttons = {
        {w.Button4, {"Подключи&ть ФР", "Ос&тановить", "Ос&тановка…"}},
        {w.Button12, {"Пои&ск ФР", "О&становить поиск", "О&становка…"}},
        {w.Button15, {"&Состояние ФР", "О&становить", "О&становка…"}},
        {w.Button2, {"Запрос кода сос&тояния", "Ос&тановить", "Ос&тановка…"}},
        {w.Button48, {"Печ&ать", "Ост&ановить печать", "Ост&ановка…"}},
    };
    for (const auto &[button, texts] : buttons) {
        SCOPED_TRACE(button->objectName().toStdString());
        QStringList all = texts + w.buttonTexts(button);
        all.removeDuplicates();
        EXPECT_EQ(all.size(), texts.size()) << "a text the table does not know";
        const QFontMetrics metrics(button->font());
        for (const QString &text : all) {
            QStyleOptionButton option;
            option.initFrom(button);
            option.rect = button->rect();
            option.text = text;
            const QRect contents =
                button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            EXPECT_LE(metrics.horizontalAdvance(text), contents.width()) << text.toStdString();
        }
        // Grown or not, it stays on its page and clear of every other control there.
        const QWidget *page = button->parentWidget();
        EXPECT_TRUE(page->rect().contains(button->geometry()));
        for (const QWidget *other : page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (other == button || !other->isVisible()) continue;
            EXPECT_FALSE(other->geometry().intersects(button->geometry()))
                << other->objectName().toStdString();
        }
    }
}

// A double-click on "Поиск ФР" starts the search; its second click is not taken as a stop.
TEST_F(OperatorStopTest, ADoubleClickStartsTheSearchAndDoesNotStopIt) {
    TForm1 &w = open();
    // A double-click as the desktop delivers it: press, release, double-click, release.
    QTest::mouseClick(w.Button12, Qt::LeftButton);
    QTest::mouseDClick(w.Button12, Qt::LeftButton);
    QTest::mouseRelease(w.Button12, Qt::LeftButton);
    EXPECT_TRUE(w.exchangeRunning());
    EXPECT_EQ(w.Button12->text(), QStringLiteral("О&становить поиск"));
    QTest::keyClick(&w, Qt::Key_Escape);
    ASSERT_TRUE(waitForExchange(5000));
    EXPECT_EQ(panel1(), QStringLiteral("Поиск остановлен."));
}

} // namespace
