// The exchange log through the real window against tarvel-sim: the menu and the log window,
// the lines a status query, a print job and a silent register leave, the mask, the saved log,
// the trace file, and floods that must not freeze the window.
#include "support/sim_process.h"
#include "window_fixture.h"

#include "app/log/exchange_log_keeper.h"
#include "app/log/exchange_log_window.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>

#include <csignal>
#include <fstream>
#include <thread>

using tarvel::testing::SimProcess;
using tarvel::testing::WindowTest;

namespace {

using Clock = std::chrono::steady_clock;

// Lines as one text, so a failure shows them readably.
std::string str(const QStringList &lines) {
    return lines.join('\n').toStdString();
}

class ExchangeLogTest : public WindowTest {
protected:
    ExchangeLogKeeper &logKeeper() { return window->exchangeLog(); }
    ExchangeLogWindow &openLog() {
        logKeeper().showAction()->trigger();
        ExchangeLogWindow &log = logKeeper().window();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&log));
        return log;
    }
    // The view's lines once it has taken in everything the log wrote.
    QStringList viewLines() {
        ExchangeLogWindow &log = logKeeper().window();
        log.takeNewLines();
        const QString text = log.view()->toPlainText();
        return text.isEmpty() ? QStringList() : text.split('\n');
    }
    // The lines without their times, which vary from run to run.
    QStringList steps() {
        static const QRegularExpression time(QStringLiteral("^ *\\d+ мс  "));
        static const QRegularExpression clock(
            QStringLiteral("^—— \\d\\d:\\d\\d:\\d\\d\\.\\d{3}  "));
        QStringList lines = viewLines();
        for (QString &line : lines)
            line.replace(time, QString()).replace(clock, QStringLiteral("—— "));
        return lines;
    }
    static QStringList read(const std::filesystem::path &path) {
        std::ifstream in(path);
        QStringList lines;
        for (std::string line; std::getline(in, line);)
            lines << QString::fromStdString(line);
        return lines;
    }
};

TEST_F(ExchangeLogTest, TheMenuOpensOneNonModalWindowAndRaisesIt) {
    TForm1 &w = open();
    const QList<QAction *> top = w.menuBar()->actions();
    ASSERT_EQ(top.size(), 2);
    EXPECT_EQ(top[0]->text(), QStringLiteral("Образец &чека"));
    EXPECT_EQ(top[1]->text(), QStringLiteral("&Журнал"));
    QStringList items;
    for (QAction *action : top[1]->menu()->actions())
        items << action->text();
    EXPECT_EQ(str(items), str({"Журнал &обмена", "&Сохранить журнал…", "О&чистить журнал"}));

    ExchangeLogWindow &log = openLog();
    EXPECT_EQ(log.windowTitle(), QStringLiteral("Журнал обмена"));
    EXPECT_FALSE(log.isModal());
    EXPECT_TRUE(log.view()->isReadOnly());
    EXPECT_EQ(log.view()->accessibleName(), QStringLiteral("Журнал обмена"));
    // The view asks for the system's fixed font, unless that font lacks the arrow of "ПК→ФР"
    // and another fixed font has it; whether fontconfig marks the font it finds as fixed-pitch
    // is the machine's business, not the window's.
    const QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (QFontMetrics(system).inFont(QChar(0x2192)))
        EXPECT_EQ(log.view()->font(), system);
    else
        EXPECT_NE(log.view()->font(), QFont()) << "a font was chosen";
    EXPECT_EQ(log.showPasswordBox()->text(), QStringLiteral("Показывать пароль"));
    EXPECT_FALSE(log.showPasswordBox()->isChecked());
    log.close();
    logKeeper().showAction()->trigger();
    EXPECT_TRUE(log.isVisible());
    EXPECT_EQ(w.findChildren<ExchangeLogWindow *>().size(), 1);
}

TEST_F(ExchangeLogTest, AStatusQueryLeavesItsStepsAndTheCheckBoxShowsThePassword) {
    register_ =
        std::make_unique<SimProcess>(std::vector<std::string>{"--name", "COM1"}, portDir.string());
    TForm1 &w = open();
    ExchangeLogWindow &log = openLog();
    w.Edit33->setText("1E");
    click(w.Button15); // the port is closed: the probe goes nowhere
    click(w.Button4);  // connect, probe, the status query
    const QStringList lines = steps();
    const QStringList expectedStart = {
        "—— Состояние ФР",
        "ПК→ФР  05                 ENQ (не отправлено)",
        "ФР→ПК                     чтение невозможно: порт закрыт",
        "—— Подключение: COM1, 115200",
        "                          порт открыт: COM1, 115200",
        "ПК→ФР  05                 ENQ",
        "ФР→ПК  06                 ACK (ФР готов)",
        "—— Состояние ФР",
        "ПК→ФР  05                 ENQ",
        "ФР→ПК  06                 ACK (ФР готов)",
        "ПК→ФР  02 00 ** 3F 03 **  команда 3F: запрос состояния",
        "ФР→ПК  06                 ACK (кадр принят)",
        "ПК→ФР  04                 EOT",
        "ФР→ПК  05                 ENQ (ФР начинает ответ)",
        "ПК→ФР  06                 ACK",
    };
    ASSERT_EQ(lines.size(), expectedStart.size() + 5) << lines.join('\n').toStdString();
    EXPECT_EQ(str(lines.mid(0, expectedStart.size())), str(expectedStart));
    // The reply frame is longer than a line: its meaning first, its bytes below.
    EXPECT_EQ(lines[15], "ФР→ПК  ответ: 00-Ошибок нет");
    EXPECT_TRUE(lines[16].startsWith(QString(18, ' ') + "02 3F ")) << lines[16].toStdString();
    EXPECT_TRUE(lines[17].startsWith(QString(18, ' '))) << lines[17].toStdString();
    EXPECT_EQ(lines[18], "ПК→ФР  06                 ACK");
    EXPECT_EQ(lines[19], "ФР→ПК  04                 EOT");

    log.showPasswordBox()->click();
    EXPECT_TRUE(steps().contains("ПК→ФР  02 00 1E 3F 03 22  команда 3F: запрос состояния"));
    log.showPasswordBox()->click();
    EXPECT_TRUE(steps().contains("ПК→ФР  02 00 ** 3F 03 **  команда 3F: запрос состояния"));
}

TEST_F(ExchangeLogTest, APrintJobHeadsEachLineAndNamesItsCommandAndText) {
    TForm1 &w = connectTo({});
    openLog();
    logKeeper().clearAction()->trigger();
    w.Memo2->setPlainText(QStringLiteral("Итог\n!Жирно"));
    click(w.Button48);
    QStringList commands;
    for (const QString &line : steps())
        if (line.startsWith("—— ") || line.contains("команда")) commands << line;
    EXPECT_EQ(str(commands), str({
                                 "—— Печать: строка 1 из 2",
                                 "ПК→ФР  02 00 ** 4C 88 E2 AE A3 03 **  команда 4C: строка «Итог»",
                                 "—— Печать: строка 2 из 2",
                                 "ПК→ФР  команда 87: строка жирным «Жирно»",
                             }));
    // A frame too long for one line goes on under the hex column.
    const QStringList lines = steps();
    const qsizetype at = lines.indexOf("ПК→ФР  команда 87: строка жирным «Жирно»");
    ASSERT_GE(at, 0);
    EXPECT_EQ(lines.value(at + 1).trimmed(), "02 00 ** 87 00 01 00 01 00 00 01 01 00 00 00 09");
    EXPECT_EQ(lines.value(at + 2).trimmed(), "86 09 A8 09 E0 09 AD 09 AE 03 **");
}

// After a line the register refused, one whose reply never came, or one sent into a line that
// went away, the next line's probe is our own lone ENQ: the log names it so, and never takes it
// for a piece of the failed line's frame.
TEST_F(ExchangeLogTest, TheProbeAfterAFailedPrintLineIsLoggedAsAProbe) {
    const struct {
        const char *fault;
        const char *probe;
    } cases[] = {{"frame-answer=15@2", "ПК→ФР  05                 ENQ"},
                 // Taken with ACK, then no reply: the reader's EOTs go unanswered.
                 {"no-enq@2", "ПК→ФР  05                 ENQ"},
                 {"hangup@2", "ПК→ФР  05                 ENQ (не отправлено)"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fault);
        TForm1 &w = connectTo({"--fault", c.fault}); // frame 1 is the connect's status query
        openLog();
        logKeeper().clearAction()->trigger();
        w.Memo2->setPlainText(QStringLiteral("Итог\nВсего"));
        click(w.Button48);
        const QStringList lines = steps();
        const qsizetype second = lines.indexOf("—— Печать: строка 2 из 2");
        ASSERT_GE(second, 0) << str(lines);
        EXPECT_EQ(lines.value(second + 1), QString::fromUtf8(c.probe)) << str(lines);
        EXPECT_FALSE(lines.join('\n').contains("начало которого не записано")) << str(lines);
        closeWindow();
        register_.reset();
    }
}

TEST_F(ExchangeLogTest, ASilentRegisterLeavesItsTimeOutAndTheTraceFileMatchesTheView) {
    register_ = std::make_unique<SimProcess>(
        std::vector<std::string>{"--name", "COM1", "--probe", "silent"}, portDir.string());
    const std::filesystem::path trace = root / "trace.log";
    TForm1 &w = open();
    QString error;
    ASSERT_TRUE(logKeeper().startTrace(QString::fromStdString(trace.string()), error))
        << error.toStdString();
    ExchangeLogWindow &log = openLog();
    log.showPasswordBox()->click(); // the view shows it; the trace file never does
    click(w.Button4);
    EXPECT_EQ(str(steps()), str({
                                "—— Подключение: COM1, 115200",
                                "                          порт открыт: COM1, 115200",
                                "ПК→ФР  05                 ENQ",
                                "ФР→ПК                     нет ответа за 200 мс",
                            }));
    click(w.Button2); // the mode query: its probe unanswered, no frame
    log.showPasswordBox()->click();
    const QStringList file = read(trace);
    ASSERT_FALSE(file.isEmpty());
    EXPECT_TRUE(file[0].startsWith("Tarvel Print ")) << file[0].toStdString();
    EXPECT_EQ(str(file.mid(1)), str(viewLines()));
}

TEST_F(ExchangeLogTest, TheSavedLogNamesToolPortAndSpeedAndFollowsTheMask) {
    TForm1 &w = connectTo({});
    ExchangeLogWindow &log = openLog();
    w.Edit33->setText("1E");
    click(w.Button15);
    const std::filesystem::path masked = root / "masked.txt", shown = root / "shown.txt";
    fileAnswers = {QString::fromStdString(masked.string()), QString::fromStdString(shown.string())};
    const QStringList maskedView = viewLines();
    logKeeper().saveAction()->trigger();
    log.showPasswordBox()->click();
    const QStringList shownView = viewLines();
    logKeeper().saveAction()->trigger();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(maskedView, shownView);

    for (const auto &[path, password, view] :
         {std::tuple{masked, "скрыт", maskedView}, std::tuple{shown, "показан", shownView}}) {
        const QStringList lines = read(path);
        ASSERT_GE(lines.size(), 5);
        EXPECT_TRUE(lines[0].startsWith("Tarvel Print 1.0.0 — журнал обмена, сохранён "));
        EXPECT_EQ(lines[1], QStringLiteral("Порт: COM1, устройство %1, скорость 115200")
                                .arg(QString::fromStdString(w.commPortDriver().devicePath())));
        EXPECT_EQ(lines[2], QStringLiteral("Пароль: ") + password);
        EXPECT_EQ(lines[3], "");
        EXPECT_EQ(str(lines.mid(4)), str(view));
    }
    EXPECT_TRUE(read(masked).join('\n').contains("02 00 ** 3F 03 **"));
    EXPECT_TRUE(read(shown).join('\n').contains("02 00 1E 3F 03 22"));

    logKeeper().clearAction()->trigger();
    EXPECT_TRUE(viewLines().isEmpty());
    click(w.Button15);
    EXPECT_EQ(steps().value(0), "—— Состояние ФР");
}

// The log records from the start of the program, whether or not its window was ever opened.
TEST_F(ExchangeLogTest, TheLogRecordsFromTheStartWithItsWindowClosed) {
    TForm1 &w = open();
    EXPECT_TRUE(logKeeper().log().recording());
    w.ComboBox1->setEditText("COM5"); // nothing there: the connect fails
    click(w.Button4);

    // Saved without the window ever opened: the failed connect is in it.
    const std::filesystem::path saved = root / "early.txt";
    fileAnswers = {QString::fromStdString(saved.string())};
    logKeeper().saveAction()->trigger();
    const QStringList file = read(saved);
    ASSERT_GE(file.size(), 6) << str(file);
    EXPECT_TRUE(file[4].startsWith("—— ")) << str(file);
    EXPECT_TRUE(file.join('\n').contains("Подключение: COM5, 115200")) << str(file);
    EXPECT_TRUE(file.join('\n').contains("порт не открыт: COM5")) << str(file);

    // Opened afterwards, the window shows it; an exchange made while it is closed again is
    // there the next time it opens.
    ExchangeLogWindow &log = openLog();
    EXPECT_TRUE(steps().contains("—— Подключение: COM5, 115200")) << str(steps());
    log.close();
    w.PageControl1->setCurrentIndex(1);
    click(w.Button15);
    openLog();
    QStringList headings = steps().filter(QRegularExpression("^—— "));
    EXPECT_EQ(headings.value(headings.size() - 1), "—— Состояние ФР") << str(steps());
}

// The log's save dialog is the sample file's: the same filters and options, a typed name gets
// ".txt", and the same confirmation follows.
TEST_F(ExchangeLogTest, TheLogIsSavedThroughTheSampleFilesDialog) {
    TForm1 &w = open();
    fileAnswers = {QString(), QString::fromStdString((root / "saved").string())};
    w.N3->trigger(); // cancelled: only builds the sample file's dialog
    logKeeper().saveAction()->trigger();
    auto *sample = w.findChild<QFileDialog *>("SaveDialog1");
    auto *logDialog = w.findChild<QFileDialog *>("SaveLogDialog");
    ASSERT_TRUE(sample && logDialog);
    EXPECT_EQ(logDialog->nameFilters(), sample->nameFilters());
    EXPECT_EQ(logDialog->options(), sample->options());
    EXPECT_EQ(logDialog->fileMode(), sample->fileMode());
    EXPECT_TRUE(std::filesystem::exists(root / "saved.txt"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, QStringLiteral("Сообщение"));
    EXPECT_EQ(messages[0].text, QStringLiteral("Файл  сохранен."));
}

// The direction reads in letters, long frames stay within the window, and what the idle drain
// throws away has a heading and a time of its own.
TEST_F(ExchangeLogTest, TheLogReadsClearly) {
    TForm1 &w = connectTo({"--flood-on-usr1", "3000"});
    ExchangeLogWindow &log = openLog();
    w.PageControl1->setCurrentIndex(1);
    click(w.Button15);
    QStringList lines = steps();
    EXPECT_TRUE(lines.contains("ПК→ФР  05                 ENQ")) << str(lines);
    EXPECT_TRUE(lines.contains("ФР→ПК  06                 ACK (ФР готов)")) << str(lines);

    w.Memo2->setPlainText(QStringLiteral("!") + QString(40, QChar(u'Ж')));
    click(w.Button48);
    // No line of the log is longer than a window's width of a fixed font holds; wider still, the
    // view wraps it.
    for (const QString &line : viewLines())
        EXPECT_LE(line.size(), 100) << line.toStdString();
    EXPECT_NE(log.view()->lineWrapMode(), QPlainTextEdit::NoWrap);

    logKeeper().clearAction()->trigger();
    const std::size_t before = register_->bytesSent().size();
    register_->sendSignal(SIGUSR1);
    ASSERT_TRUE(SimProcess::waitUntil(
        [&] {
            QTest::qWait(60);
            return register_->bytesSent().size() >= before + 3000 &&
                   viewLines().join('\n').contains("сброшено");
        },
        20000));
    const QStringList raw = viewLines();
    ASSERT_GE(raw.size(), 2) << str(raw);
    EXPECT_TRUE(raw[0].startsWith("—— ") && raw[0].endsWith("  Между обменами")) << str(raw);
    static const QRegularExpression drained(
        QStringLiteral("^ *(\\d+) мс  ФР→ПК +сброшено \\d+ байт$"));
    const QRegularExpressionMatch match = drained.match(raw[1]);
    ASSERT_TRUE(match.hasMatch()) << raw[1].toStdString();
    EXPECT_LT(match.captured(1).toInt(), 1000) << "timed from its own heading";
}

// 200 000 bytes while the window idles: the drain throws them away in a few lines, and the
// window's event loop keeps turning meanwhile.
TEST_F(ExchangeLogTest, AFloodWhileIdleIsCountedByTheDrainWithoutFreezingTheWindow) {
    connectTo({"--flood-on-usr1", "200000"});
    openLog();
    logKeeper().clearAction()->trigger();
    const std::size_t before = register_->bytesSent().size();
    register_->sendSignal(SIGUSR1);
    double longest = 0;
    ASSERT_TRUE(SimProcess::waitUntil(
        [&] {
            const auto start = Clock::now();
            QTest::qWait(20);
            longest =
                std::max(longest, std::chrono::duration<double>(Clock::now() - start).count());
            return register_->bytesSent().size() >= before + 200000;
        },
        60000));
    EXPECT_LT(longest, 1.0);
    long long drained = 0;
    ASSERT_TRUE(SimProcess::waitUntil(
        [&] {
            QTest::qWait(60);
            static const QRegularExpression count(QStringLiteral("сброшено (\\d+) байт$"));
            drained = 0;
            for (const QString &line : steps())
                if (const auto match = count.match(line); match.hasMatch())
                    drained += match.captured(1).toLongLong();
            return drained >= 200000;
        },
        10000));
    EXPECT_EQ(drained, 200000);
}

// More lines than the log keeps, written from another thread while the window runs: the view
// keeps the last 100 000, says how many went, and the event loop is never blocked for long.
TEST_F(ExchangeLogTest, AFloodOfLinesIsBatchedAndBounded) {
    open();
    ExchangeLogWindow &log = openLog();
    std::atomic<bool> done{false};
    std::thread babble([&] {
        const std::uint8_t byte = 0x55;
        // Paced like bytes off a line, so the babbling thread does not starve the window's.
        for (int i = 0; i < 200000; ++i) {
            logKeeper().log().recordStray(std::span(&byte, 1));
            if (i % 1000 == 999) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        done = true;
    });
    double longest = 0;
    const bool caughtUp = SimProcess::waitUntil(
        [&] {
            const auto start = Clock::now();
            QTest::qWait(20);
            longest =
                std::max(longest, std::chrono::duration<double>(Clock::now() - start).count());
            return done && log.view()->document()->blockCount() == 100000 &&
                   log.droppedNote()->isVisible() &&
                   log.droppedNote()->text() == QStringLiteral("… ранние строки отброшены: 100000");
        },
        120000);
    babble.join();
    ASSERT_TRUE(caughtUp) << log.view()->document()->blockCount() << " "
                          << log.droppedNote()->text().toStdString();
    EXPECT_EQ(log.view()->document()->lastBlock().text(), viewLines().constLast());
    // Generous: the sanitizer build on a shared machine; the 20 ms goal is a release figure.
    EXPECT_LT(longest, 5.0);
    const QScrollBar *bar = log.view()->verticalScrollBar();
    EXPECT_EQ(bar->value(), bar->maximum()) << "the view follows new lines";
}

} // namespace
