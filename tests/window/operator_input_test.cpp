// The window as the operator's keys and the desktop reach it: Tab in the memos, Enter on the
// buttons, what counts as a change of the port box, texts shown as typed, and the
// window-manager's close.
#include "support/sim_process.h"
#include "window_fixture.h"

#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QLockFile>
#include <QSettings>
#include <QWindow>

#include <atomic>
#include <fstream>
#include <thread>

using tarvel::testing::SimProcess;
using tarvel::testing::WindowTest;

namespace {

class OperatorInputTest : public WindowTest {
protected:
    TForm1 &openActive() {
        TForm1 &w = open();
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        return w;
    }
    static void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);
    }
};

TEST_F(OperatorInputTest, TabAndShiftTabLeaveBothMemosAndTypeNothing) {
    TForm1 &w = openActive();
    struct Case {
        int page;
        QPlainTextEdit *memo;
        QWidget *before; // the control ahead of the memo in the tab order
    };
    for (const Case &c : {Case{1, w.Memo1, w.Button2}, Case{2, w.Memo2, w.Button48}}) {
        SCOPED_TRACE(c.memo->objectName().toStdString());
        w.PageControl1->setCurrentIndex(c.page);
        const QString text = c.memo->toPlainText();
        c.memo->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), c.memo);
        c.memo->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), c.before);
        EXPECT_EQ(c.memo->toPlainText(), text);
    }
}

TEST_F(OperatorInputTest, EnterReturnAndSpacePressTheFocusedButton) {
    TForm1 &w = openActive();
    w.PageControl1->setCurrentIndex(2);
    w.Memo2->clear(); // so the print button answers at once with its message
    struct Case {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    for (const Case &c : {Case{"Return", Qt::Key_Return, Qt::NoModifier},
                          Case{"Enter", Qt::Key_Enter, Qt::KeypadModifier},
                          Case{"Space", Qt::Key_Space, Qt::NoModifier}}) {
        SCOPED_TRACE(c.name);
        messages.clear();
        w.Button48->setFocus(Qt::TabFocusReason);
        press(c.key, c.modifiers);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, QStringLiteral("Нет текста для печати!"));
    }
}

TEST_F(OperatorInputTest, ARestoredPortIsNoChangeUntilTheOperatorChangesIt) {
    std::filesystem::create_directories(configDir);
    std::ofstream(settingsFile()) << "[Port]\nprt=COM3\n";
    TForm1 &w = openActive();
    ASSERT_EQ(w.ComboBox1->currentText(), "COM3");

    // Enter, keypad Enter and Tab in the box change nothing, so they report nothing.
    for (auto [key, modifiers] :
         {std::pair{Qt::Key_Return, Qt::NoModifier}, std::pair{Qt::Key_Enter, Qt::KeypadModifier},
          std::pair{Qt::Key_Tab, Qt::NoModifier}}) {
        w.ComboBox1->setFocus(Qt::TabFocusReason);
        press(key, modifiers);
    }
    EXPECT_EQ(panel0(), "");
    EXPECT_EQ(panel1(), "");

    // A key that moves to the next port is the operator's change.
    w.StatusPanel1->setText("x");
    w.ComboBox1->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Down);
    EXPECT_EQ(w.ComboBox1->currentText(), "COM4");
    EXPECT_EQ(panel0(), "COM4");
    EXPECT_EQ(panel1(), "");

    // A port the program sets (as the search does) and Enter on it after: still no change.
    w.StatusPanel0->setText("kept");
    w.StatusPanel1->setText("kept too");
    w.ComboBox1->setCurrentIndex(8);
    w.ComboBox1->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Return);
    EXPECT_EQ(panel0(), "kept");
    EXPECT_EQ(panel1(), "kept too");
}

TEST_F(OperatorInputTest, APortTypedWithMarkupShowsInPanelZeroAsTyped) {
    TForm1 &w = openActive();
    w.ComboBox1->lineEdit()->selectAll();
    QTest::keyClicks(w.ComboBox1->lineEdit(), "<b>COM1</b>");
    QAccessibleInterface *panel = QAccessible::queryAccessibleInterface(w.StatusPanel0);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->text(QAccessible::Name), "<b>COM1</b>");
}

// Whether a process holds a file open, found by its open descriptors.
bool processHolds(const std::filesystem::path &target) {
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        std::filesystem::path opened = std::filesystem::read_symlink(entry.path(), error);
        if (!error && opened == target) return true;
    }
    return false;
}

// The desktop's close (the window manager's close button) closes the port and then stores the
// settings: the store is held back on the settings file's lock until the port has been closed.
TEST_F(OperatorInputTest, TheDesktopsCloseClosesThePortThenStoresTheSettings) {
    TForm1 &w = connectTo({});
    ASSERT_TRUE(w.commPortDriver().Connected());
    w.ComboBox2->setEditText("9600");
    const std::filesystem::path line = std::filesystem::canonical(portDir / "COM1");
    ASSERT_TRUE(processHolds(line));

    QLockFile settingsLock(QString::fromStdString(settingsFile().string() + ".lock"));
    ASSERT_TRUE(settingsLock.tryLock());
    std::atomic<bool> closedFirst{false};
    std::thread watcher([&] {
        closedFirst = SimProcess::waitUntil([&] { return !processHolds(line); }, 5000);
        settingsLock.unlock();
    });
    QWindow *handle = w.windowHandle();
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(handle->close());
    watcher.join();

    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(closedFirst);
    EXPECT_FALSE(processHolds(line));
    QSettings stored(QString::fromStdString(settingsFile()), QSettings::IniFormat);
    EXPECT_EQ(stored.value("Port/prt").toString(), "COM1");
    EXPECT_EQ(stored.value("Skor/skt").toString(), "9600");
}

} // namespace
