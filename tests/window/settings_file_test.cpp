// The settings file when something other than a plain file stands at its name: a pipe, a
// folder, a device, or a link to one of them. The window must appear, say so once, start from
// the defaults, and at close refuse to store rather than replace what is there.
#include "support/case_names.h"
#include "window_fixture.h"

#include <QSettings>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

using tarvel::testing::WindowTest;

namespace {

namespace fs = std::filesystem;

// Releases a reader stuck opening the pipe after a generous time, so a hang fails the test
// instead of stalling the run.
class PipeWatch {
public:
    explicit PipeWatch(fs::path pipe) : pipe_(std::move(pipe)), thread_([this] { watch(); }) {}
    ~PipeWatch() { finish(); }
    // True when a reader had to be released.
    bool finish() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
        return released_;
    }

private:
    void watch() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!done_) {
            if (wake_.wait_for(lock, std::chrono::seconds(30), [this] { return done_; })) return;
            const int writer = ::open(pipe_.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) {
                released_ = true;
                ::close(writer);
            }
        }
    }

    fs::path pipe_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    bool released_ = false;
    std::thread thread_;
};

struct StrangeSettingsCase {
    const char *name;
    // Puts something at the settings file's name; false when this machine cannot make it.
    std::function<bool(const fs::path &settings, const fs::path &root)> make;
    const char *why; // the reason the operator reads
};

void PrintTo(const StrangeSettingsCase &c, std::ostream *out) {
    *out << c.name;
}

bool makePipe(const fs::path &at) {
    return ::mkfifo(at.c_str(), 0600) == 0;
}

// A null device of the test's own, so that a faulty store could only ever replace that.
bool makeDevice(const fs::path &at) {
    return ::mknod(at.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
}

bool linkTo(const fs::path &at, const fs::path &target) {
    return ::symlink(target.c_str(), at.c_str()) == 0;
}

class StrangeSettings : public WindowTest,
                        public ::testing::WithParamInterface<StrangeSettingsCase> {};

TEST_P(StrangeSettings, AreReportedOnceReadAsEmptyAndNeverReplaced) {
    const StrangeSettingsCase &c = GetParam();
    fs::create_directories(configDir);
    if (!c.make(settingsFile(), root)) GTEST_SKIP() << "this machine cannot make it";
    const fs::path thing = fs::canonical(settingsFile());
    const fs::file_type kind = fs::status(thing).type();
    PipeWatch watch(fs::is_fifo(thing) ? thing : fs::path());

    TForm1 &w = open();
    EXPECT_EQ(w.ComboBox1->currentText(), "COM1");
    EXPECT_EQ(w.ComboBox2->currentText(), "115200");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Tarvel Print");
    EXPECT_EQ(messages[0].icon, OperatorDialogs::Icon::Error);
    EXPECT_TRUE(messages[0].text.contains("Print_Tarvel.conf")) << messages[0].text.toStdString();
    EXPECT_TRUE(messages[0].text.contains(QString::fromUtf8(c.why)))
        << messages[0].text.toStdString();

    // The connect reads the settings again (the operator's port names): no second report.
    click(w.Button4);
    EXPECT_EQ(messages.size(), 1u);

    w.ComboBox1->setEditText("COM5");
    closeWindow();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].caption, "Tarvel Print");
    EXPECT_EQ(messages[1].icon, OperatorDialogs::Icon::Error);
    EXPECT_TRUE(messages[1].text.contains("Не удалось сохранить настройки"))
        << messages[1].text.toStdString();
    EXPECT_TRUE(messages[1].text.contains(QString::fromUtf8(c.why)))
        << messages[1].text.toStdString();
    EXPECT_EQ(fs::symlink_status(thing).type(), kind) << "left as it was";
    EXPECT_FALSE(watch.finish()) << "the window blocked opening the pipe";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, StrangeSettings,
    ::testing::Values(
        StrangeSettingsCase{
            "pipe", [](const fs::path &at, const fs::path &) { return makePipe(at); }, "канал"},
        StrangeSettingsCase{
            "folder", [](const fs::path &at, const fs::path &) { return fs::create_directory(at); },
            "папка"},
        StrangeSettingsCase{"linkToAPipe",
                            [](const fs::path &at, const fs::path &root) {
                                return makePipe(root / "pipe") && linkTo(at, root / "pipe");
                            },
                            "канал"},
        StrangeSettingsCase{"linkToAFolder",
                            [](const fs::path &at, const fs::path &root) {
                                return fs::create_directory(root / "folder") &&
                                       linkTo(at, root / "folder");
                            },
                            "папка"},
        StrangeSettingsCase{"linkToADevice",
                            [](const fs::path &at, const fs::path &root) {
                                return makeDevice(root / "null") && linkTo(at, root / "null");
                            },
                            "устройство"}),
    tarvel::testing::CaseName{});

TEST_F(WindowTest, ALinkedSettingsFileIsReadAndStoredThroughTheLink) {
    fs::create_directories(configDir);
    const fs::path elsewhere = root / "dotfiles";
    fs::create_directories(elsewhere);
    std::ofstream(elsewhere / "Print_Tarvel.conf") << "[Skor]\nskt=4800\n[Ports]\nCOM3=/dev/x\n";
    fs::create_symlink(elsewhere / "Print_Tarvel.conf", settingsFile());

    TForm1 &w = open();
    EXPECT_EQ(w.ComboBox2->currentText(), "4800");
    w.ComboBox1->setEditText("COM3");
    closeWindow();
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(fs::is_symlink(settingsFile()));
    QSettings stored(QString::fromStdString(elsewhere / "Print_Tarvel.conf"), QSettings::IniFormat);
    EXPECT_EQ(stored.value("Port/prt").toString(), "COM3");
    EXPECT_EQ(stored.value("Skor/skt").toString(), "4800");
    EXPECT_EQ(stored.value("Ports/COM3").toString(), "/dev/x") << "the rest of the file is kept";
}

TEST_F(WindowTest, ADanglingLinkAsTheSettingsFileGetsItsTargetAtClose) {
    fs::create_directories(configDir);
    fs::create_symlink(root / "later.conf", settingsFile());
    open();
    closeWindow();
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(fs::is_symlink(settingsFile()));
    QSettings stored(QString::fromStdString(root / "later.conf"), QSettings::IniFormat);
    EXPECT_EQ(stored.value("Port/prt").toString(), "COM1");
}

} // namespace
