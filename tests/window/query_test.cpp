// The status and mode queries through the real window against tarvel-sim.
#include "support/sim_process.h"
#include "window_fixture.h"

#include <QLineEdit>

using tarvel::testing::SimProcess;
using tarvel::testing::WindowTest;

namespace {

using Bytes = std::vector<std::uint8_t>;

class QueryTest : public WindowTest {
protected:
    // The bytes the tool sent from the `probe`-th ENQ on (probes counted from 1).
    Bytes sentFromProbe(int probe) {
        // One snapshot for the whole search, so bytes that arrive meanwhile cannot change what is
        // being scanned.
        Bytes got = register_->bytesReceived();
        int seen = 0;
        // Counts each 0x05 byte wherever it stands, so this suits only exchanges whose frames hold
        // no 0x05 themselves.
        for (std::size_t i = 0; i < got.size(); ++i)
            if (got[i] == 0x05 && ++seen == probe) return Bytes(got.begin() + i, got.end());
        // Fewer probes so far: the empty result lets callers poll until the size is enough.
        return {};
    }
};

TEST_F(QueryTest, StatusShowsFiveLinesAndNamesTheModelEvenWhenBytesNeedEscapes) {
    // The serial number, date and shift count contain 0x10 and 0x03, control bytes of the line
    // protocol, which must reach the memo as plain data. The date is given as year, month, day and
    // shown the other way round: 250310 becomes 10.03.25.
    TForm1 &w = connectTo({"--serial", "00100345", "--date", "250310", "--time", "0903", "--model",
                           "0E", "--mode", "03", "--shifts", "1003"});
    w.Memo1->setPlainText("old text");
    click(w.Button15);
    EXPECT_EQ(memo1(), QStringLiteral("Режим ФР -03\n"
                                      "Дата  10.03.25\n"
                                      "Время  09-03\n"
                                      "Зав.номер  00100345\n"
                                      "Количество смен -  1003"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("ТАРВЕЛ-А1"));
    EXPECT_EQ(panel1(), QStringLiteral("00-Ошибок нет"));
}

TEST_F(QueryTest, AModelOutsideTheTableLeavesTheCaptionAsTheLastQuerySetIt) {
    // A second register on its own port, with a model the window has no caption for. It must
    // outlive the click on Button4 that connects to it.
    SimProcess other({"--name", "COM2", "--model", "19"}, portDir.string());
    TForm1 &w = connectTo({"--model", "0F"});
    // The connect alone sets this caption; no status query has been clicked yet.
    EXPECT_EQ(w.windowTitle(), QStringLiteral("ТАРВЕЛ-А2"));
    w.ComboBox1->setEditText("COM2");
    click(w.Button4);
    EXPECT_EQ(panel1(), QStringLiteral("00-Ошибок нет"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("ТАРВЕЛ-А2"));
}

// Frame byte 2 of a mode reply is the mode, not a result code: panel 1 names the mode too,
// rather than calling a register that answered well "01-Ошибка".
TEST_F(QueryTest, ModeIsShownInWordsInTheMemoAndInPanel1) {
    struct Case {
        std::string reply;
        QString line, panel;
    };
    // Replies are raw hexadecimal bytes, where 10 is the escape prefix: "1004" carries mode 04 and
    // "1010" carries mode 10. A mode outside the table leaves the memo empty and shows only its
    // number in the panel.
    const Case cases[] = {
        {"01", QStringLiteral("Регистрация.Ожидание команды"),
         QStringLiteral("Режим 01-Регистрация.Ожидание команды")},
        {"00", QStringLiteral("ФР в режиме \"Выбор\""),
         QStringLiteral("Режим 00-ФР в режиме \"Выбор\"")},
        {"1004", QStringLiteral("Программирование.Ожидание команды"),
         QStringLiteral("Режим 04-Программирование.Ожидание команды")},
        {"1010", QString(), QStringLiteral("Режим 10 (нет в таблице режимов)")},
        {"16", QString(), QStringLiteral("Режим 16 (нет в таблице режимов)")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply);
        TForm1 &w = connectTo({"--mode-reply", c.reply});
        click(w.Button2);
        EXPECT_EQ(memo1(), c.line);
        EXPECT_EQ(panel1(), c.panel);
        // Each case needs a register with another reply, so both the window and the process end
        // before the next connectTo.
        closeWindow();
        register_.reset();
    }
}

TEST_F(QueryTest, ABusyRegisterGetsOnlyTheProbeAndTheWindowKeepsItsTexts) {
    // Probes 1 and 2 belong to the connect; the third is the status query's, the fourth the mode's.
    TForm1 &w = connectTo({"--probe-at", "3=nak", "--probe-at", "4=nak", "--model", "1B"});
    ASSERT_EQ(w.windowTitle(), QStringLiteral("ТАРВЕЛ-Б2"));
    // A text the window would not set by itself, so finding it again shows that the panel was not
    // written to.
    w.StatusPanel1->setText("unchanged");
    w.Memo1->setPlainText("old text");
    click(w.Button15);
    EXPECT_EQ(w.probeAnswer(), "15");
    EXPECT_EQ(memo1(), "");
    EXPECT_EQ(panel1(), "unchanged");
    EXPECT_EQ(w.windowTitle(), QStringLiteral("ТАРВЕЛ-Б2"));
    click(w.Button2);
    EXPECT_EQ(memo1(), "");
    ASSERT_TRUE(SimProcess::waitUntil([&] { return register_->bytesSent().size() >= 1; }));
    // One 0x05 for each query: after a refusal no frame follows and the probe is not repeated.
    EXPECT_EQ(sentFromProbe(3), (Bytes{0x05, 0x05}));
}

// The reads are waited out on a shortened input time-out; the fault table keeps the real one.
TEST_F(QueryTest, ARegisterSilentAfterTheFrameGivesNoAnswerAndNoData) {
    constexpr int kShortReadMs = 60;
    // The fault strikes at the second frame only: the connect before it ends well, and so does the
    // query after it.
    TForm1 &w = connectTo({"--fault", "silent-after-frame@2"});
    ASSERT_EQ(panel1(), QStringLiteral("00-Ошибок нет"));
    // Set after the connect, which therefore still runs on the normal timings.
    w.setLineTimings({.inputMs = kShortReadMs});
    auto start = std::chrono::steady_clock::now();
    click(w.Button15);
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(panel1(), QStringLiteral("Нет ответа от ФР-Ошибка"));
    EXPECT_EQ(memo1(), QStringLiteral("Нет данных от ФР"));
    // The limit is 51 * 60 ms = 3.06 s, plus 3 s of slack for a slow machine.
    EXPECT_LT(seconds, 51 * kShortReadMs / 1000.0 + 3); // 51 unanswered reads, and no more
    click(w.Button15);                                  // the next exchange works
    EXPECT_EQ(panel1(), QStringLiteral("00-Ошибок нет"));
}

TEST_F(QueryTest, ThePasswordIsReadAsHexadecimalForEveryFrame) {
    // The register expects 1F while the window still sends its own password, so the connect ends
    // with code 8C.
    TForm1 &w = connectTo({"--password", "1F"});
    EXPECT_EQ(panel1(),
              QStringLiteral("8C-Неверный пароль.Измените пароль на закладке «Подключение ФР»"));
    EXPECT_EQ(memo1(), QStringLiteral("Нет данных от ФР"));
    // The connect used probes 1 and 2 despite the wrong password; each round below adds one more.
    int probe = 3;
    // Case, one trailing "h" and leading zeros make no difference: all three are read as 0x1F.
    for (const QString &typed :
         {QStringLiteral("1f"), QStringLiteral("1Fh"), QStringLiteral("001F")}) {
        SCOPED_TRACE(typed.toStdString());
        w.Edit33->setText(typed);
        click(w.Button15);
        EXPECT_EQ(panel1(), QStringLiteral("00-Ошибок нет"));
        ASSERT_TRUE(SimProcess::waitUntil([&] { return sentFromProbe(probe).size() >= 7; }));
        Bytes sent = sentFromProbe(probe);
        // Probe, 0x02, the password as two bytes, the command 0x3F, 0x03 and the check byte: 0x1F
        // ^ 0x3F ^ 0x03 = 0x1F ^ 0x3C = 0x23.
        EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 7),
                  (Bytes{0x05, 0x02, 0x00, 0x1F, 0x3F, 0x03, 0x1F ^ 0x3C}));
        ++probe;
    }
    // Only one "h" is accepted as a suffix; with two, the text no longer gives 1F and the register
    // refuses the password.
    w.Edit33->setText("1Fhh");
    click(w.Button15);
    EXPECT_TRUE(panel1().startsWith("8C-"));
}

} // namespace
