// The print job and the sample receipt file through the real window: against tarvel-sim for
// printing, on real files for opening and saving.
#include "support/sample_receipt_tape.h"
#include "support/sim_process.h"
#include "window_fixture.h"

#include <QTextBlock>
#include <QTextLayout>
#include <fstream>
#include <iterator>

using tarvel::testing::kSampleReceiptTape;
using tarvel::testing::SimProcess;
using tarvel::testing::tapeLineTrimmed;
using tarvel::testing::WindowTest;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Takes the lines by value, so trimming works on a copy and a temporary such as the result of
// tapeLines() can be passed straight in.
std::vector<std::string> trimmed(std::vector<std::string> lines) {
    for (std::string &l : lines)
        l = tapeLineTrimmed(l);
    return lines;
}

// Binary mode keeps CR and LF as they are on disk. A file that cannot be opened gives an empty
// result rather than an error, so a missing file fails a comparison with expected bytes.
Bytes readBytes(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary: it is flushed and closed when the statement ends, so the file is
// complete before the window opens it. Old contents are replaced.
void writeBytes(const std::filesystem::path &path, const Bytes &bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), static_cast<long>(bytes.size()));
}

class PrintTest : public WindowTest {
protected:
    // Connected to a register on COM1 (the connect's two probes come first), on the print tab.
    TForm1 &connectTo(std::vector<std::string> options) {
        // The qualification is needed: this function hides the fixture's one of the same name and
        // would otherwise call itself without end.
        TForm1 &w = WindowTest::connectTo(std::move(options));
        w.PageControl1->setCurrentIndex(2);
        return w;
    }
    // Waits up to three seconds for at least `expected` lines, then returns whatever is there. The
    // outcome of the wait is not checked here: after a time-out the caller's comparison fails and
    // shows the short tape. Lines beyond `expected` that have already arrived are returned too.
    std::vector<std::string> tape(std::size_t expected) {
        SimProcess::waitUntil([&] { return register_->tapeLines().size() >= expected; }, 3000);
        return trimmed(register_->tapeLines());
    }
};

TEST_F(PrintTest, TheInitialSampleReceiptPrintsTwentyLinesInTheirStyles) {
    TForm1 &w = connectTo({});
    click(w.Button48);
    EXPECT_EQ(tape(20), kSampleReceiptTape);
    EXPECT_EQ(panel1(), QStringLiteral("00-Ошибок нет"));
    EXPECT_EQ(memo1(), "");
    EXPECT_TRUE(messages.empty());
}

TEST_F(PrintTest, ALineTheRegisterIsNotReadyForIsSkippedAndTheJobGoesOn) {
    // Probes 1 and 2 belong to the connect: line 3 of the job is probe 5.
    TForm1 &w = connectTo({"--probe-at", "5=nak"});
    click(w.Button48);
    std::vector<std::string> expected = kSampleReceiptTape;
    expected.erase(expected.begin() + 2);
    EXPECT_EQ(tape(19), expected);
    // What the receipt lacks is said where the job's end is shown.
    EXPECT_EQ(panel1(),
              QStringLiteral("Напечатано строк: 19 из 20; не напечатана строка 3 (ФР занят)."));
}

TEST_F(PrintTest, AnErrorCodeDoesNotStopTheJob) {
    TForm1 &w = connectTo({"--print-result-at", "2=67", "--print-result-at", "20=67"});
    click(w.Button48);
    std::vector<std::string> expected = kSampleReceiptTape;
    // The later line goes first. Erasing index 1 first would leave 19 elements, and index 19 would
    // then be the end of the vector.
    expected.erase(expected.begin() + 19);
    expected.erase(expected.begin() + 1);
    EXPECT_EQ(tape(18), expected);
    EXPECT_EQ(panel1(), QStringLiteral("67-Нет бумаги")); // the report of the last line
}

TEST_F(PrintTest, ALineWiderThanTheMemoPrintsAsItsDisplayLines) {
    TForm1 &w = connectTo({});
    // 71 characters: the style marker and 70 letters, enough to need at least two display lines.
    const QString wide = QStringLiteral("!") + QString(70, QChar(0x0416)); // Ж
    // The final line break adds no display line of its own: the first block's layout below has as
    // many lines as the whole list.
    w.Memo2->setPlainText(wide + "\n");
    const QStringList shown = w.memo2DisplayLines();
    ASSERT_GE(shown.size(), 2);
    // Joined without a separator, the pieces give the typed line back, so wrapping drops and adds
    // nothing.
    EXPECT_EQ(shown.join(""), wide);
    QTest::qWait(50); // let the memo lay itself out on screen: it must show the same lines
    EXPECT_EQ(w.Memo2->document()->firstBlock().layout()->lineCount(), shown.size());
    click(w.Button48);
    std::vector<std::string> lines = tape(shown.size());
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(shown.size()));
    // The marker selects bold and is not printed, hence mid(1). It acts on the first display line
    // only; the continuation lines come out plain.
    EXPECT_EQ(lines[0], tapeLineTrimmed("bold   | " + shown[0].mid(1).toStdString()));
    for (int i = 1; i < shown.size(); ++i)
        EXPECT_EQ(lines[i], "plain  | " + shown[i].toStdString());
}

TEST_F(PrintTest, AMarkerAloneSendsItsStylesFrameWithoutText) {
    TForm1 &w = connectTo({"--password", "30"});
    // The connect has already sent bytes; they are counted here and cut off below, so that only
    // the job's own traffic is compared.
    const std::size_t before = register_->bytesReceived().size();
    // Three lines: "!", "?" and an empty one. The final break ends the third line and does not
    // start a fourth.
    w.Memo2->setPlainText("!\n?\n\n");
    click(w.Button48);
    // The probe 0x05 comes first, then the frame from 0x02 to 0x03 and its check byte. That byte
    // is the XOR of what follows 0x02, with 0x03 included: the four 0x01 cancel out and 0x87 ^
    // 0x03 is 0x84, which leaves 0x30 ^ 0x84. The 0x30 is the password.
    const Bytes bold = {0x05, 0x02, 0x00, 0x30, 0x87, 0x00, 0x01, 0x00, 0x01,
                        0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x03, 0x30 ^ 0x84};
    // A lone "?" sends the same frame as an empty line. Check byte: 0x30 ^ 0x4C ^ 0x03 = 0x30 ^
    // 0x4F.
    const Bytes empty = {0x05, 0x02, 0x00, 0x30, 0x4C, 0x03, 0x30 ^ 0x4F};
    ASSERT_TRUE(SimProcess::waitUntil([&] { return tape(3).size() == 3; }));
    Bytes got = register_->bytesReceived();
    got.erase(got.begin(), got.begin() + static_cast<long>(before));
    // Each exchange: the probe, the frame, then EOT, ACK and ACK of the reply handshake.
    Bytes expected;
    for (const Bytes *frame : {&bold, &empty, &empty}) {
        expected.insert(expected.end(), frame->begin(), frame->end());
        expected.insert(expected.end(), {0x04, 0x06, 0x06});
    }
    EXPECT_EQ(got, expected);
}

TEST_F(PrintTest, AnEmptyMemoSaysSoAndSendsNothing) {
    TForm1 &w = connectTo({});
    const std::size_t before = register_->bytesReceived().size();
    w.Memo2->clear();
    click(w.Button48);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Error");
    EXPECT_EQ(messages[0].text, QStringLiteral("Нет текста для печати!"));
    EXPECT_EQ(messages[0].icon, OperatorDialogs::Icon::Error);
    EXPECT_EQ(register_->bytesReceived().size(), before);

    // The border case next to the refusal above: a cleared memo has no text, but a single break
    // counts as one line.
    w.Memo2->setPlainText("\n"); // only a line break: one empty line
    EXPECT_EQ(w.memo2DisplayLines(), QStringList{QString()});
}

class SampleFileTest : public WindowTest {
protected:
    std::filesystem::path file(const char *name) const { return root / name; }
    QString q(const std::filesystem::path &p) const { return QString::fromStdString(p.string()); }
};

TEST_F(SampleFileTest, SavingWritesWindows1251WithCrLfAndOpeningGivesTheSameText) {
    TForm1 &w = open();
    const QString initial = w.Memo2->toPlainText();
    // Each file dialog takes the next answer from this queue, so answers stand in the order of the
    // clicks.
    fileAnswers = {q(file("receipt.txt"))};
    w.N3Click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, QStringLiteral("Сообщение"));
    EXPECT_EQ(messages[0].text, QStringLiteral("Файл  сохранен."));
    EXPECT_EQ(messages[0].icon, OperatorDialogs::Icon::None);

    Bytes saved = readBytes(file("receipt.txt"));
    // As many breaks as the sample has printed lines: the last line ends with CR LF too.
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 20);
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\r'), 20);
    const std::string firstLine = "          \xCE\xCE\xCE \"\xCE\xC1\xD0\xC0\xC7\xC5\xD6\"\r\n";
    EXPECT_EQ(std::string(saved.begin(), saved.begin() + firstLine.size()), firstLine);

    // Without other text in the memo, the comparison below would pass even if opening did nothing.
    w.Memo2->setPlainText("something else");
    fileAnswers = {q(file("receipt.txt"))};
    w.N2Click();
    EXPECT_EQ(w.Memo2->toPlainText(), initial);
}

TEST_F(SampleFileTest, AnyLineBreakOpensAsTheSameLines) {
    // LF, CR, CR LF and a mixture. In "a\rb\n\r\nc" CR ends "a", LF ends "b" and CR LF ends the
    // empty line; taking that pair as two breaks would give one empty line too many.
    TForm1 &w = open();
    for (const std::string &content :
         {std::string("a\nb\n\nc"), std::string("a\rb\r\rc"), std::string("a\r\nb\r\n\r\nc"),
          std::string("a\rb\n\r\nc")}) {
        writeBytes(file("in.txt"), Bytes(content.begin(), content.end()));
        fileAnswers = {q(file("in.txt"))};
        w.N2Click();
        EXPECT_EQ(w.Memo2->toPlainText(), "a\nb\n\nc");
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(SampleFileTest, EveryByteButCrAndLfSurvivesOpenThenSave) {
    Bytes all;
    // CR and LF are left out because opening and saving rewrite line breaks. The other 254 values
    // include zero and 0x98, to which Windows-1251 assigns no character.
    for (int b = 0; b < 256; ++b)
        if (b != '\r' && b != '\n') all.push_back(static_cast<std::uint8_t>(b));
    all.insert(all.end(), {'\r', '\n'});
    writeBytes(file("all.bin"), all);
    TForm1 &w = open();
    fileAnswers = {q(file("all.bin")), q(file("copy.bin"))};
    w.N2Click();
    w.N3Click();
    EXPECT_EQ(readBytes(file("copy.bin")), all);
}

TEST_F(SampleFileTest, CancelChangesNothingAndEachDialogRemembersItsOwnName) {
    TForm1 &w = open();
    const QString initial = w.Memo2->toPlainText();
    w.N2Click(); // cancelled: the queue of answers is empty
    w.N3Click();
    EXPECT_EQ(w.Memo2->toPlainText(), initial);
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(std::filesystem::is_empty(root / "config") ||
                !std::filesystem::exists(root / "config" / "receipt.txt"));

    // One answer for three dialogs: the first save takes it, and the second save and the open find
    // the queue empty and are cancelled.
    fileAnswers = {q(file("saved.txt"))};
    w.N3Click();
    w.N3Click(); // cancelled after a save
    w.N2Click();
    // Cancelled dialogs are recorded too: 0 open, 1 save, 2 save to saved.txt, 3 save again, 4
    // open again.
    ASSERT_EQ(dialogNamesShown.size(), 5u);
    EXPECT_TRUE(dialogNamesShown[0].endsWith("*.txt"));
    EXPECT_TRUE(dialogNamesShown[1].endsWith("*.txt"));
    EXPECT_EQ(dialogNamesShown[3], q(file("saved.txt")));
    EXPECT_TRUE(dialogNamesShown[4].endsWith("*.txt")); // the open dialog keeps its own name
    EXPECT_EQ(w.Memo2->toPlainText(), initial);
}

TEST_F(SampleFileTest, FilesThatCannotBeReadOrWrittenAreNamedAndNothingIsLost) {
    TForm1 &w = open();
    const QString initial = w.Memo2->toPlainText();
    fileAnswers = {q(file("absent.txt"))};
    w.N2Click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Tarvel Print");
    EXPECT_EQ(messages[0].icon, OperatorDialogs::Icon::Error);
    EXPECT_TRUE(messages[0].text.contains("absent.txt"));
    EXPECT_EQ(w.Memo2->toPlainText(), initial);

    // A regular file stands where the path needs a folder, so the write fails whatever the user's
    // permissions are.
    writeBytes(file("blocker"), {'x'});
    fileAnswers = {q(file("blocker") / "receipt.txt")};
    w.N3Click();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[1].text.contains("receipt.txt"));
    EXPECT_NE(messages[1].text, QStringLiteral("Файл  сохранен."));
    EXPECT_EQ(readBytes(file("blocker")), Bytes{'x'});
}

TEST_F(SampleFileTest, ACharacterTheFileCannotHoldIsNamedAndNothingIsWritten) {
    TForm1 &w = open();
    const std::string old = "old contents\r\n";
    writeBytes(file("receipt.txt"), Bytes(old.begin(), old.end()));
    w.Memo2->setPlainText(QStringLiteral("ИТОГО 100.00\nСпасибо \u2713 за покупку"));
    // The refused save still shows its dialog and uses up the first answer. That is why the second
    // save below goes to new.txt without a new answer being queued.
    fileAnswers = {q(file("receipt.txt")), q(file("new.txt"))};
    w.N3Click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].icon, OperatorDialogs::Icon::Error);
    EXPECT_EQ(messages[0].text,
              QStringLiteral("Строка 2, позиция 9: символа «\u2713» (U+2713) нет "
                             "в кодировке файла (Windows-1251). Файл не сохранен."));
    EXPECT_EQ(readBytes(file("receipt.txt")), Bytes(old.begin(), old.end()));

    // A control character the file can hold is saved as it is.
    w.Memo2->setPlainText(QStringLiteral("\tДвойной"));
    w.N3Click();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].text, QStringLiteral("Файл  сохранен."));
    // No line break at the end: a save adds none that the memo lacks.
    const std::string saved = "\t\xC4\xE2\xEE\xE9\xED\xEE\xE9";
    EXPECT_EQ(readBytes(file("new.txt")), Bytes(saved.begin(), saved.end()));
}

TEST_F(SampleFileTest, ABinaryOrHugeFileIsRefusedQuicklyWithAMessage) {
    TForm1 &w = open();
    const QString initial = w.Memo2->toPlainText();
    {
        std::ofstream out(file("huge.bin"), std::ios::binary);
        // Seeking to 64 MiB and writing one byte makes a file of 67108865 bytes without writing
        // the rest. The enclosing block closes it before the window opens it.
        out.seekp(64 * 1024 * 1024);
        out.put('x');
    }
    fileAnswers = {q(file("huge.bin"))};
    auto start = std::chrono::steady_clock::now();
    w.N2Click();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.contains("huge.bin"));
    EXPECT_EQ(w.Memo2->toPlainText(), initial);
}

} // namespace
