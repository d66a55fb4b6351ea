// The window refuses a print job whose text the register cannot print as written: the message
// (with the window's caption) names the line, the column and the character, the memo stays as
// it was with that character selected, and nothing at all reaches the register.
#include "support/sim_process.h"
#include "window_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>

using tarvel::testing::SimProcess;
using tarvel::testing::WindowTest;

namespace {

class PrintRefusalTest : public WindowTest {
protected:
    // Connected to a register (the connect's bytes are its only ones), on the print tab.
    TForm1 &connected() {
        TForm1 &w = connectTo({});
        w.PageControl1->setCurrentIndex(2);
        bytesBefore = register_->bytesReceived().size();
        return w;
    }
    // Prints, and expects one refusal naming `part`, `character` selected in the memo and no
    // byte sent.
    void expectRefused(TForm1 &w, const QString &part, const QString &character) {
        const QString memo = w.Memo2->toPlainText();
        press(w.Button48);
        // Refused at once, without an exchange.
        EXPECT_FALSE(w.exchangeRunning());
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].caption, "Tarvel Print");
        EXPECT_EQ(w.Memo2->textCursor().selectedText(), character);
        EXPECT_TRUE(w.Memo2->hasFocus());
        EXPECT_EQ(messages[0].icon, OperatorDialogs::Icon::Error);
        EXPECT_TRUE(messages[0].text.contains(part)) << messages[0].text.toStdString();
        EXPECT_TRUE(messages[0].text.contains(QStringLiteral("Ничего не отправлено.")));
        EXPECT_EQ(w.Memo2->toPlainText(), memo);
        EXPECT_FALSE(w.Memo2->isReadOnly());
        // No exchange was started, so nothing can follow later.
        EXPECT_EQ(register_->bytesReceived().size(), bytesBefore);
        EXPECT_TRUE(register_->tapeLines().empty());
    }
    std::size_t bytesBefore = 0;
};

TEST_F(PrintRefusalTest, AnEmojiAtTheStartOfLineElevenIsNamedAndNothingIsSent) {
    TForm1 &w = connected();
    // The sample receipt's line 11 is a double-width line; an emoji in front of its "?" would
    // once have been printed as "?" and doubled the line.
    QTextCursor cursor(w.Memo2->document()->findBlockByNumber(10));
    cursor.insertText(QStringLiteral("\U0001F600"));
    ASSERT_GE(w.memo2DisplayLines().size(), 11);
    expectRefused(w, QStringLiteral("Строка 11, позиция 1: символа «\U0001F600» (U+1F600)"),
                  QStringLiteral("\U0001F600"));
}

TEST_F(PrintRefusalTest, APastedEtxIsNamedAndNothingIsSent) {
    TForm1 &w = connected();
    w.Memo2->setPlainText(QStringLiteral("ИТОГО\n100.00"));
    QTextCursor cursor(w.Memo2->document()->lastBlock());
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.movePosition(QTextCursor::Left, QTextCursor::MoveAnchor, 3);
    w.Memo2->setTextCursor(cursor);
    QGuiApplication::clipboard()->setText(QStringLiteral("\x03"));
    w.Memo2->paste();
    ASSERT_EQ(w.Memo2->toPlainText(), QStringLiteral("ИТОГО\n100\x03.00"));
    expectRefused(
        w, QStringLiteral("Строка 2, позиция 4: управляющий символ «символ конца текста» (U+0003)"),
        QStringLiteral("\x03"));
}

TEST_F(PrintRefusalTest, ATabInAPlainLineIsRefusedToo) {
    TForm1 &w = connected();
    w.Memo2->setPlainText(QStringLiteral("!Итог\n\tсумма"));
    expectRefused(w, QStringLiteral("Строка 2, позиция 1: управляющий символ «табуляция» (U+0009)"),
                  QStringLiteral("\t"));
}

// "№" at the end of a text line the memo wraps into several display lines: named and selected
// by its place in the line as typed, as a save of the same text would name it.
TEST_F(PrintRefusalTest, ASignTheRegisterPrintsOtherwiseIsNamedWhereItWasTyped) {
    TForm1 &w = connected();
    const QString wide = QString(70, QChar(0x0416)); // Ж
    w.Memo2->setPlainText(QStringLiteral("Итог\n") + wide + QStringLiteral("№5"));
    ASSERT_GE(w.memo2DisplayLines().size(), 3);
    expectRefused(w,
                  QStringLiteral("Строка 2, позиция 71: символ «№» (знак номера, U+2116) ФР "
                                 "печатает как другой знак; напишите вместо него «N»."),
                  QStringLiteral("№"));
}

} // namespace
