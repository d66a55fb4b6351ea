// The files the window writes for its exchange log: the saved log goes through the same save as
// the sample file (no stranger's link followed, no pipe written), and the trace file's first
// failed write is told once while the exchanges go on.
#include "window_fixture.h"

#include "app/log/exchange_log_keeper.h"
#include "support/file_contents.h"

using tarvel::testing::fileContents;

#include <QAction>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>

using tarvel::testing::WindowTest;

namespace {

class LogFilesTest : public WindowTest {
protected:
    ExchangeLogKeeper &logKeeper() { return window->exchangeLog(); }
    // Saves the log as `file` and returns the message the window showed, if any.
    QString saveAs(const std::filesystem::path &file) {
        messages.clear();
        fileAnswers = {QString::fromStdString(file.string())};
        logKeeper().saveAction()->trigger();
        return messages.empty() ? QString() : messages.back().text;
    }
};

TEST_F(LogFilesTest, TheSavedLogIsNeverWrittenThroughAStrangersLinkNorIntoAPipe) {
    open();
    const std::filesystem::path fifo = root / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const QString pipeRefusal = saveAs(fifo); // would hang here if the pipe were opened
    EXPECT_TRUE(
        pipeRefusal.startsWith("Журнал не сохранен: " + QString::fromStdString(fifo.string())))
        << pipeRefusal.toStdString();
    EXPECT_TRUE(pipeRefusal.contains("это канал")) << pipeRefusal.toStdString();
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));

    // A hard-linked log is written in place: both names get it.
    const std::filesystem::path saved = root / "log.txt", other = root / "other-name.txt";
    std::ofstream(saved) << "old";
    ASSERT_EQ(::link(saved.c_str(), other.c_str()), 0);
    EXPECT_EQ(saveAs(saved), QStringLiteral("Файл  сохранен.")); // the save's own confirmation
    EXPECT_EQ(fileContents(other), fileContents(saved));
    EXPECT_NE(fileContents(saved).find("журнал обмена, сохранён"), std::string::npos);

    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the link another owner";
    const std::filesystem::path shared = root / "shared", precious = root / "precious.txt";
    ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    std::ofstream(precious) << "precious";
    const std::filesystem::path link = shared / "log.txt";
    ASSERT_EQ(::symlink(precious.c_str(), link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), 4343, 4343), 0);
    const QString linkRefusal = saveAs(link);
    EXPECT_TRUE(linkRefusal.contains("принадлежит другому пользователю"))
        << linkRefusal.toStdString();
    EXPECT_EQ(fileContents(precious), "precious");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
}

TEST_F(LogFilesTest, AFailedTraceWriteIsToldOnceAndTheExchangesGoOn) {
    TForm1 &w = open();
    const std::filesystem::path trace = root / "trace.log";
    QString error;
    ASSERT_TRUE(logKeeper().startTrace(QString::fromStdString(trace.string()), error))
        << error.toStdString();
    const auto header = std::filesystem::file_size(trace);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = header + 10; // no room for the next line
    if (::setrlimit(RLIMIT_FSIZE, &small) != 0) GTEST_SKIP() << "cannot lower the file-size limit";
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    click(w.Button4); // no register: the connect fails, and its lines find the trace full
    click(w.Button4);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    // The message is posted to the window's thread.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.empty(); }, 5000));

    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Журнал обмена больше не пишется в файл: %1: %2")
                                    .arg(QString::fromStdString(trace.string()),
                                         QStringLiteral("файл слишком большой")));
    EXPECT_EQ(std::filesystem::file_size(trace), header) << "no part of a line";
    EXPECT_FALSE(panel1().isEmpty()) << "the exchanges went on and reported";
}

} // namespace
