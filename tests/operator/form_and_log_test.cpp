// The window's opening and closing (the settings in and out), the port box's change, the idle
// drain's timer, and the saved exchange log.
#include "presenter_fixture.h"
#include "support/file_contents.h"

#include <sys/stat.h>

#include <fstream>

using tarvel::ChosenFile;
using tarvel::Control;
using tarvel::FileDialog;
using tarvel::OperatorView;
using tarvel::testing::kReady;
using tarvel::testing::PresenterTest;

namespace {

// Drives the window's opening and closing, the idle timer and the saved log through the fake view,
// and adds nothing to PresenterTest. A test sets up the settings or the view, has open() or
// connectTo() build the presenter and run FormShow, then calls the handlers itself as the window
// would. The outcome is read from the view, the settings or the file on disk. Whatever the opening
// is to pick up has to be set before that call.
class FormAndLogTest : public PresenterTest {};

// storedSpeed is left unset, so ComboBox2 has to keep the 115200 that renewView() put there, while
// the stored COM7 replaces the COM1 of ComboBox1.
TEST_F(FormAndLogTest, TheSettingsFillTheControlsAndAreStoredOnClose) {
    settings.password = "1F";
    settings.storedPort = "COM7";
    settings.problem = "unreadable";
    tarvel::OperatorPresenter &p = open();
    EXPECT_EQ(shown(Control::Edit33), "1F");
    EXPECT_EQ(shown(Control::ComboBox1), "COM7");
    EXPECT_EQ(shown(Control::ComboBox2), "115200") << "no speed stored: the box keeps its own";
    ASSERT_EQ(view->messages.size(), 1u);
    EXPECT_EQ(view->messages[0].caption, "Tarvel Print");
    EXPECT_EQ(view->messages[0].text, "unreadable");

    view->texts[Control::ComboBox2] = "9600";
    p.FormClose();
    EXPECT_EQ(settings.storedPort, "COM7");
    EXPECT_EQ(settings.storedSpeed, "9600");

    // A store that fails is told, and the window still closes.
    settings.storeError = "read-only";
    p.FormClose();
    // The messages are not cleared after the opening, so a total of two also shows that the first
    // close reported nothing.
    ASSERT_EQ(view->messages.size(), 2u);
    EXPECT_EQ(view->messages[1].text, "read-only");
}

TEST_F(FormAndLogTest, ClosingStopsTheRunningExchangeFirst) {
    // sim() is used instead of connectTo(), which would wait for the connect to end. The delay on
    // frame 1, the connect's status query, keeps that exchange running when FormClose is called.
    sim({"--name", "COM1", "--fault", "enq-delay=30000@1"});
    tarvel::OperatorPresenter &p = open();
    p.Button4Click();
    ASSERT_TRUE(p.exchangeRunning());
    const auto closing = std::chrono::steady_clock::now();
    p.FormClose();
    // Waiting out the delayed reply would overrun this limit, so FormClose has to cut the exchange
    // short. Nothing runs the window's thread afterwards: the exchange must have ended by the time
    // the call returns.
    EXPECT_LT(std::chrono::steady_clock::now() - closing, std::chrono::seconds(5));
    EXPECT_FALSE(p.exchangeRunning());
    EXPECT_EQ(view->exchangesFinished, 1) << "its end is shown";
    EXPECT_FALSE(p.commPortDriver().Connected());
    EXPECT_EQ(settings.stores, 1);
}

TEST_F(FormAndLogTest, ThePortBoxsChangeNamesThePortInPanel0AndClearsPanel1) {
    tarvel::OperatorPresenter &p = open();
    view->texts[Control::StatusPanel1] = kReady;
    view->texts[Control::ComboBox1] = "COM3";
    p.ComboBox1Change();
    EXPECT_EQ(shown(Control::StatusPanel0), "COM3");
    EXPECT_EQ(shown(Control::StatusPanel1), "");
}

TEST_F(FormAndLogTest, TheIdleDrainRunsWhileAPortIsOpenAndRestsDuringAnExchange) {
    tarvel::OperatorPresenter &p = connectTo({});
    EXPECT_EQ(view->timerInterval, tarvel::LineTimings{}.pollingMs);
    EXPECT_TRUE(view->timerRunning);
    p.Button15Click();
    // Checked before waitForExchange(), which runs the window's thread and so lets the exchange's
    // end be handled and the timer started again.
    EXPECT_FALSE(view->timerRunning) << "the exchange reads the port itself";
    ASSERT_TRUE(waitForExchange());
    EXPECT_TRUE(view->timerRunning);
    p.idleTick();
    EXPECT_TRUE(view->timerRunning);

    // Without a port there is nothing to drain: the tick stops the timer.
    view->texts[Control::ComboBox1] = "COM5";
    p.Button4Click();
    ASSERT_TRUE(waitForExchange());
    EXPECT_FALSE(view->timerRunning);
    // The timer is set running by hand, so that the stop seen next is idleTick()'s own and not the
    // failed connect's.
    view->timerRunning = true;
    p.idleTick();
    EXPECT_FALSE(view->timerRunning);
}

TEST_F(FormAndLogTest, TheSavedLogNamesThePortAndGetsATextExtension) {
    struct Case {
        const char *name;
        std::string chosen;
        bool anyFile;
        std::string written;
    };
    // The extension is added only to a bare name under the text filter: "log" becomes "log.txt",
    // while "log.csv" has one already and "plain" is chosen with anyFile set.
    const Case cases[] = {
        {"a new name under the text filter", "log", false, "log.txt"},
        {"a name with an extension", "log.csv", false, "log.csv"},
        {"a new name under the any-file filter", "plain", true, "plain"},
    };
    tarvel::OperatorPresenter &p = connectTo({});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        view->messages.clear();
        view->fileAnswers.push_back(ChosenFile{(root / c.chosen).string(), c.anyFile});
        p.exchangeLog().saveLog(false);
        ASSERT_EQ(view->messages.size(), 1u);
        EXPECT_EQ(view->messages[0].text, "Файл  сохранен.");
        EXPECT_EQ(view->remembered[FileDialog::SaveLogDialog], (root / c.written).string());
        const std::string text = tarvel::testing::fileContents(root / c.written);
        // rfind() from position 0 can match only at the very start, so this is a starts-with test.
        EXPECT_EQ(text.rfind("Tarvel Print ", 0), 0u);
        EXPECT_NE(text.find("\nПорт: COM1, устройство "), std::string::npos);
        EXPECT_NE(text.find("\nПароль: скрыт\n"), std::string::npos);
    }

    view->messages.clear();
    const std::filesystem::path nowhere = root / "no-folder" / "log.txt";
    view->fileAnswers.push_back(ChosenFile{nowhere.string(), false});
    p.exchangeLog().saveLog(true);
    ASSERT_EQ(view->messages.size(), 1u);
    EXPECT_EQ(view->messages[0].caption, "Tarvel Print");
    EXPECT_EQ(view->messages[0].text.rfind("Журнал не сохранен: " + nowhere.string() + " — ", 0),
              0u);
    EXPECT_EQ(view->messages[0].icon, OperatorView::Icon::Error);
}

// A log saved with "Показывать пароль" ticked holds the password byte: the file is its owner's
// alone, also where an earlier file was everyone's, and the save says so. Masked, it keeps the
// permissions of any file.
TEST_F(FormAndLogTest, ALogThatShowsThePasswordIsSavedForItsOwnerAlone) {
    tarvel::OperatorPresenter &p = connectTo({});
    p.Button15Click();
    ASSERT_TRUE(waitForExchange());
    // With the mask at 022 an ordinary new file gets 0666 less 022, which is 0644, whatever mask
    // the test was started with. The mask belongs to the whole process, so the old value is kept
    // to be put back. The local variable hides the function's name, hence the leading :: in the
    // calls.
    const ::mode_t umask = ::umask(022);
    struct Case {
        const char *name;
        bool shown;
        bool earlierFile;
        unsigned mode;
    };
    for (const Case &c : {Case{"shown, a new file", true, false, 0600},
                          Case{"shown over a file all may read", true, true, 0600},
                          Case{"masked", false, false, 0644}}) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path file = root / (std::string(c.name) + ".txt");
        if (c.earlierFile) {
            std::ofstream(file) << "old\n";
            // Truncating an existing file keeps its permissions, so a mode given only at creation
            // would leave this one at 0644 instead of the expected 0600.
            std::filesystem::permissions(file, std::filesystem::perms(0644));
        }
        view->messages.clear();
        view->fileAnswers.push_back(ChosenFile{file.string(), false});
        p.exchangeLog().saveLog(c.shown);
        ASSERT_EQ(view->messages.size(), 1u);
        struct stat info {};
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, c.mode);
        const std::string text = tarvel::testing::fileContents(file);
        // The mask " ** " has to be absent when the password is shown and present when it is not;
        // comparing the two booleans covers both.
        EXPECT_EQ(text.find(" ** ") == std::string::npos, c.shown) << text;
        if (c.shown)
            EXPECT_EQ(view->messages[0].text,
                      "Файл  сохранен. В нём пароль ФР, поэтому читать и менять его может только "
                      "владелец (права 0600).");
        else
            EXPECT_EQ(view->messages[0].text, "Файл  сохранен.");
    }
    ::umask(umask);
}

} // namespace
