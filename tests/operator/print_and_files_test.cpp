// Printing the memo and the sample file: a finished job, the refusals before anything is sent,
// and the file opened into the memo or saved from it, with each error the operator is told.
#include "presenter_fixture.h"
#include "support/file_contents.h"

#include <fstream>

using tarvel::ChosenFile;
using tarvel::Control;
using tarvel::FileDialog;
using tarvel::OperatorView;
using tarvel::testing::kReady;
using tarvel::testing::PresenterTest;
using tarvel::testing::SimProcess;

namespace {

// Follows the memo's text to its three destinations: the register's tape, a file opened into it
// and a file saved from it. Print tests connect to the simulator first and compare what it
// received or printed; file tests need only open(), as no port is involved. Dialog answers are
// queued in the view before the click that asks for them, and messages pile up there until a test
// clears them, which is why the counts depend on the clear() calls.
class PrintAndFilesTest : public PresenterTest {
protected:
    // Queues the answer for the next file dialog, so it has to come before the click. With nothing
    // queued the dialog counts as cancelled.
    void answerFileDialog(const std::filesystem::path &file, bool anyFile = false) {
        view->fileAnswers.push_back(ChosenFile{file.string(), anyFile});
    }
    // Binary mode keeps "\r\n" and the Windows-1251 bytes exactly as given. The stream is a
    // temporary, closed at the end of the statement, so the file is complete when the presenter
    // reads it.
    static void writeBytes(const std::filesystem::path &file, const std::string &bytes) {
        std::ofstream(file, std::ios::binary) << bytes;
    }
};

TEST_F(PrintAndFilesTest, APrintJobPrintsEveryLineAndGivesTheMemoBack) {
    tarvel::OperatorPresenter &p = connectTo({});
    view->texts[Control::Memo2] = "first\n!bold\n";
    p.Button48Click();
    // The newline that ends the memo does not start a third line, so the job counts two.
    EXPECT_EQ(view->progress.format, "0 из 2");
    ASSERT_TRUE(waitForExchange());
    // The simulator may still be behind when the exchange ends, so its tape is waited for; the
    // exact count after it catches a line too many.
    ASSERT_TRUE(SimProcess::waitUntil([&] { return register_->tapeLines().size() >= 2; }));
    EXPECT_EQ(register_->tapeLines().size(), 2u);
    EXPECT_EQ(shown(Control::StatusPanel1), kReady);
    EXPECT_EQ(shown(Control::Button48), "Печать");
    EXPECT_FALSE(view->readOnly.count(Control::Memo2));
    EXPECT_TRUE(view->enabled(Control::N2));
    EXPECT_FALSE(view->progress.shown);
    EXPECT_EQ(shown(Control::Memo2), "first\n!bold\n") << "the memo stays as it is";
}

// Each refusal has the window's caption (but the empty memo's, whose caption is "Error"), and a
// refusal of the memo's text puts the cursor on the character, counted in text lines as typed,
// not in the lines the memo wraps them into.
TEST_F(PrintAndFilesTest, WhatCannotBePrintedIsRefusedBeforeAnythingIsSent) {
    struct Case {
        const char *name;
        std::function<void(tarvel::OperatorPresenter &)> print;
        std::string memo;
        std::string says;             // a part of the message
        std::pair<int, int> selected; // in the memo; {0, 0}: nothing selected
    };
    const auto printMemo = [](auto &p) { p.Button48Click(); };
    const std::string longLine(30, 'x');
    // Positions count characters from 1, not UTF-8 bytes: in "Елка — N5" the dash is the sixth
    // character although each Cyrillic letter before it takes two bytes. With several unprintable
    // signs, as in "Ёлка — №5 «да»", the first one is selected. The last three cases call the
    // print methods directly, so there is no place in the memo to select.
    const Case cases[] = {
        {"an empty memo", printMemo, "", "Нет текста для печати!", {0, 0}},
        {"no Windows-1251 byte", printMemo, "ok\nab日", "U+65E5", {2, 3}},
        {"Ё, dash and №", printMemo, "ok\nЁлка — №5 «да»", "«Ё» (буква Ё, U+0401)", {2, 1}},
        {"a dash", printMemo, "ok\nЕлка — N5", "напишите вместо него «-»", {2, 6}},
        {"a no-break space", printMemo, "1\u00A0000", "неразрывный пробел (U+00A0)", {1, 2}},
        {"a tab", printMemo, "ИТОГ\t100\n", "«табуляция» (U+0009)", {1, 5}},
        {"wrapped in the memo",
         printMemo,
         "ok\n" + longLine + "№",
         "Строка 2, позиция 31",
         {2, 31}},
        {"a control character",
         [](auto &p) { p.Print_srift_prostoj("a\x01"); },
         "",
         "U+0001",
         {0, 0}},
        {"after the bold markup",
         [](auto &p) { p.Print_srift_gyrny("!\x02"); },
         "",
         "U+0002",
         {0, 0}},
        {"a sign of 0x80-0xBF",
         [](auto &p) { p.Print_srift_prostoj("\xB9"); },
         "",
         "знак номера",
         {0, 0}},
    };
    tarvel::OperatorPresenter &p = connectTo({});
    view->wrapAt = 10;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The connect has already sent bytes, so a refusal is shown by an unchanged count, not by
        // zero.
        const std::size_t before = register_->bytesReceived().size();
        view->messages.clear();
        view->selected.clear();
        view->texts[Control::Memo2] = c.memo;
        c.print(p);
        EXPECT_FALSE(p.exchangeRunning());
        ASSERT_EQ(view->messages.size(), 1u);
        EXPECT_EQ(view->messages[0].caption,
                  c.says == "Нет текста для печати!" ? "Error" : "Tarvel Print");
        EXPECT_NE(view->messages[0].text.find(c.says), std::string::npos) << view->messages[0].text;
        EXPECT_EQ(view->messages[0].icon, OperatorView::Icon::Error);
        EXPECT_EQ(register_->bytesReceived().size(), before);
        EXPECT_EQ(shown(Control::Memo2), c.memo);
        if (c.selected.first == 0) {
            EXPECT_TRUE(view->selected.empty());
            continue;
        }
        EXPECT_EQ(view->selected[Control::Memo2], c.selected);
        EXPECT_EQ(view->focused, Control::Memo2);
    }
}

TEST_F(PrintAndFilesTest, TheSampleFileOpensIntoTheMemo) {
    tarvel::OperatorPresenter &p = open();
    const std::filesystem::path file = root / "чек.txt";
    writeBytes(file, "\xcf\xf0\xe8\xe2\xe5\xf2\r\nmir\r\n"); // "Привет" in Windows-1251
    view->texts[Control::Memo2] = "old";

    // No answer is queued, so the dialog is cancelled and the old text has to stay.
    p.N2Click(); // cancelled
    EXPECT_EQ(shown(Control::Memo2), "old");

    answerFileDialog(file);
    p.N2Click();
    // Both conversions show here: Windows-1251 to UTF-8, and "\r\n" to the memo's "\n".
    EXPECT_EQ(shown(Control::Memo2), "Привет\nmir\n");
    EXPECT_EQ(view->remembered[FileDialog::OpenDialog1], file.string());
    EXPECT_TRUE(view->messages.empty());

    answerFileDialog(root / "missing.txt");
    p.N2Click();
    EXPECT_EQ(shown(Control::Memo2), "Привет\nmir\n");
    ASSERT_EQ(view->messages.size(), 1u);
    EXPECT_EQ(view->messages[0].caption, "Tarvel Print");
    EXPECT_NE(view->messages[0].text.find("missing.txt"), std::string::npos);
}

TEST_F(PrintAndFilesTest, TheMemoIsSavedInWindows1251OrNotAtAll) {
    tarvel::OperatorPresenter &p = open();
    const std::filesystem::path file = root / "sample.txt";

    view->texts[Control::Memo2] = "Чек\nдва";
    answerFileDialog(file);
    p.N3Click();
    ASSERT_EQ(view->messages.size(), 1u);
    EXPECT_EQ(view->messages[0].caption, "Сообщение");
    EXPECT_EQ(view->messages[0].text, "Файл  сохранен.");
    EXPECT_EQ(view->messages[0].icon, OperatorView::Icon::None);
    // Line ends become "\r\n" on saving, and no line end is added after the last line.
    EXPECT_EQ(tarvel::testing::fileContents(file), "\xd7\xe5\xea\r\n\xe4\xe2\xe0");
    EXPECT_EQ(view->remembered[FileDialog::SaveDialog1], file.string());

    // Signs the register prints otherwise are the file's own: saved as they are.
    view->messages.clear();
    view->texts[Control::Memo2] = "Ё№«»";
    answerFileDialog(file);
    p.N3Click();
    ASSERT_EQ(view->messages.size(), 1u);
    EXPECT_EQ(view->messages[0].text, "Файл  сохранен.");
    EXPECT_EQ(tarvel::testing::fileContents(file), "\xa8\xb9\xab\xbb");

    // A character the code page cannot hold: nothing is written, and the cursor is put on it.
    view->texts[Control::Memo2] = "Чек\nдва";
    // The file still holds the signs saved above. This save puts known contents back, so that the
    // refused save to the same path can be seen to leave them untouched.
    answerFileDialog(file);
    p.N3Click();
    view->messages.clear();
    view->texts[Control::Memo2] = "new\n日";
    answerFileDialog(file);
    p.N3Click();
    ASSERT_EQ(view->messages.size(), 1u);
    EXPECT_EQ(view->messages[0].caption, "Tarvel Print");
    EXPECT_NE(view->messages[0].text.find("U+65E5"), std::string::npos);
    EXPECT_EQ(view->selected[Control::Memo2], (std::pair{2, 1}));
    EXPECT_EQ(tarvel::testing::fileContents(file), "\xd7\xe5\xea\r\n\xe4\xe2\xe0");

    // No such folder: the system's reason.
    view->messages.clear();
    view->texts[Control::Memo2] = "text";
    // The save has to fail without creating the folder, which the last check confirms.
    answerFileDialog(root / "no-folder" / "sample.txt");
    p.N3Click();
    ASSERT_EQ(view->messages.size(), 1u);
    EXPECT_EQ(view->messages[0].icon, OperatorView::Icon::Error);
    EXPECT_FALSE(std::filesystem::exists(root / "no-folder"));
}

} // namespace
