// The real main window under the offscreen platform, with its own settings folder and port
// folder, and a recorder in place of the modal message boxes and file dialogs.
#pragma once

#include "app/long_texts.h"
#include "app/operator_dialogs.h"
#include "app/tform1.h"
#include "support/sim_process.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>

namespace tarvel::testing {

struct ShownMessage {
    QString caption;
    QString text;
    OperatorDialogs::Icon icon;
};

// Records every message box; answers the file dialogs from a queue (empty name: cancel).
class RecordingDialogs : public OperatorDialogs {
public:
    std::vector<ShownMessage> *messages;
    std::deque<QString> *fileAnswers;
    std::vector<QString> *dialogNamesShown;

    void message(QWidget *, const QString &caption, const QString &text, Icon icon) override {
        messages->push_back({caption, text, icon});
    }
    bool runFileDialog(QFileDialog &dialog) override {
        QStringList shown = dialog.selectedFiles();
        dialogNamesShown->push_back(shown.isEmpty() ? QString() : shown.first());
        if (fileAnswers->empty()) return false;
        last_ = fileAnswers->front();
        fileAnswers->pop_front();
        return !last_.isEmpty();
    }
    QString chosenFile(QFileDialog &) override { return last_; }

private:
    QString last_;
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/tarvel-window-XXXXXX";
        root = mkdtemp(tmpl);
        configDir = root / "config";
        portDir = root / "ports";
        std::filesystem::create_directories(portDir);
        setenv("XDG_CONFIG_HOME", configDir.c_str(), 1);
        setenv("TARVEL_PORT_DIR", portDir.c_str(), 1);
    }
    void TearDown() override {
        if (window) {
            window->close();
            window.reset();
        }
        register_.reset();
        std::filesystem::remove_all(root);
    }

    std::filesystem::path settingsFile() const { return configDir / "Print_Tarvel.conf"; }

    TForm1 &open() {
        auto dialogs = std::make_unique<RecordingDialogs>();
        dialogs->messages = &messages;
        dialogs->fileAnswers = &fileAnswers;
        dialogs->dialogNamesShown = &dialogNamesShown;
        window = std::make_unique<TForm1>(std::move(dialogs));
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return *window;
    }
    // Starts a register on COM1 and connects to it: the connect probes, then runs the status
    // query (the register's first frame).
    TForm1 &connectTo(std::vector<std::string> options) {
        options.insert(options.end(), {"--name", "COM1"});
        register_ = std::make_unique<SimProcess>(std::move(options), portDir.string());
        TForm1 &w = open();
        click(w.Button4);
        return w;
    }
    void closeWindow() {
        window->close();
        window.reset();
    }
    // Clicks, then waits until the exchange the click started is over and shown.
    void click(QPushButton *button) {
        press(button);
        waitForExchange();
    }
    // Clicks and returns at once, while the exchange runs.
    void press(QPushButton *button) { QTest::mouseClick(button, Qt::LeftButton); }
    // Lets the window run until no exchange runs; false when one still runs after `ms`.
    bool waitForExchange(int ms = 120000) {
        return QTest::qWaitFor([this] { return !window->exchangeRunning(); }, ms);
    }
    QProgressBar *progress() const { return window->SearchProgress; }
    // Panel 0's whole text; a long one shows cut in the middle (long_texts_test.cpp).
    QString panel0() const { return wholeText(*window->StatusPanel0); }
    QString panel1() const { return window->StatusPanel1->text(); }
    QString memo1() const { return window->Memo1->toPlainText(); }

    std::filesystem::path root, configDir, portDir;
    std::unique_ptr<SimProcess> register_;
    std::unique_ptr<TForm1> window;
    std::vector<ShownMessage> messages;
    std::deque<QString> fileAnswers;
    std::vector<QString> dialogNamesShown;
};

} // namespace tarvel::testing
