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

class PrintAndFilesTest : public PresenterTest {
protected:
    void answerFileDialog(const std::filesystem::path &file, bool anyFile = false) {
        view->fileAnswers.push_back(ChosenFile{file.string(), anyFile});
    }
    static void writeBytes(const std::filesystem::path &file, const std::string &bytes) {
        std::ofstream(file, std::ios::binary) << bytes;
    }
};

TEST_F(PrintAndFilesTest, APrintJobPrintsEveryLineAndGivesTheMemoBack) {
    tarvel::OperatorPresenter &p = connectTo({});
    view->texts[Control::Memo2] = "first\n!bold\n";
    p.Button48Click();
    EXPECT_EQ(view->progress.format, "0 из 2");
    ASSERT_TRUE(waitForExchange());
    ASSERT_TRUE(SimProcess::waitUntil([&] { return register_->tapeLines().size() >= 2; }));
    EXPECT_EQ(register_->tapeLines().size(), 2u);
    EXPECT_EQ(shown(Control::StatusPanel1), kReady);
    EXPECT_EQ(shown(Control::Button48), "Печать");
    EXPECT_FALSE(view->readOnly.count(Control::Memo2));
    EXPECT_TRUE(view->enabled(Control::N2));
    EXPECT_FALSE(view->progress.shown);
    EXPECT_EQ(shown(Control::Memo2), "first\n!bold\n") << "the memo stays as it is";
}

TEST_F(PrintAndFilesTest, WhatCannotBePrintedIsRefusedBeforeAnythingIsSent) {
    struct Case {
        const char *name;
        std::function<void(tarvel::OperatorPresenter &)> print;
        std::string memo;
        std::string says; // a part of the message
    };
    const Case cases[] = {
        {"an empty memo", [](auto &p) { p.Button48Click(); }, "", "Нет текста для печати!"},
        {"no Windows-1251 byte", [](auto &p) { p.Button48Click(); }, "ok\nab日", "U+65E5"},
        {"a control character", [](auto &p) { p.Print_srift_prostoj("a\x01"); }, "", "U+0001"},
        {"after the bold markup", [](auto &p) { p.Print_srift_gyrny("!\x02"); }, "", "U+0002"},
    };
    tarvel::OperatorPresenter &p = connectTo({});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = register_->bytesReceived().size();
        view->messages.clear();
        view->texts[Control::Memo2] = c.memo;
        c.print(p);
        EXPECT_FALSE(p.exchangeRunning());
        ASSERT_EQ(view->messages.size(), 1u);
        EXPECT_EQ(view->messages[0].caption, "Error");
        EXPECT_NE(view->messages[0].text.find(c.says), std::string::npos) << view->messages[0].text;
        EXPECT_EQ(view->messages[0].icon, OperatorView::Icon::Error);
        EXPECT_EQ(register_->bytesReceived().size(), before);
        EXPECT_EQ(shown(Control::Memo2), c.memo);
    }
}

TEST_F(PrintAndFilesTest, TheSampleFileOpensIntoTheMemo) {
    tarvel::OperatorPresenter &p = open();
    const std::filesystem::path file = root / "чек.txt";
    writeBytes(file, "\xcf\xf0\xe8\xe2\xe5\xf2\r\nmir\r\n"); // "Привет" in Windows-1251
    view->texts[Control::Memo2] = "old";

    p.N2Click(); // cancelled
    EXPECT_EQ(shown(Control::Memo2), "old");

    answerFileDialog(file);
    p.N2Click();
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
    EXPECT_EQ(tarvel::testing::fileContents(file), "\xd7\xe5\xea\r\n\xe4\xe2\xe0");
    EXPECT_EQ(view->remembered[FileDialog::SaveDialog1], file.string());

    // A character the code page cannot hold: nothing is written.
    view->messages.clear();
    view->texts[Control::Memo2] = "new\n日";
    answerFileDialog(file);
    p.N3Click();
    ASSERT_EQ(view->messages.size(), 1u);
    EXPECT_EQ(view->messages[0].caption, "Tarvel Print");
    EXPECT_NE(view->messages[0].text.find("U+65E5"), std::string::npos);
    EXPECT_EQ(tarvel::testing::fileContents(file), "\xd7\xe5\xea\r\n\xe4\xe2\xe0");

    // No such folder: the system's reason.
    view->messages.clear();
    view->texts[Control::Memo2] = "text";
    answerFileDialog(root / "no-folder" / "sample.txt");
    p.N3Click();
    ASSERT_EQ(view->messages.size(), 1u);
    EXPECT_EQ(view->messages[0].icon, OperatorView::Icon::Error);
    EXPECT_FALSE(std::filesystem::exists(root / "no-folder"));
}

} // namespace
