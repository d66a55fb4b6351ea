// The sample receipt file on real files in a temporary folder: line breaks both ways, every
// byte kept, refusals that name the file, and saves that never leave a half-written file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <set>
#include <string>
#include <system_error>

#include "printing/cp1251.h"
#include "printing/sample_file.h"

namespace tarvel {
namespace {

namespace fs = std::filesystem;

// These tests save and open sample files through writeSampleFile and readSampleFile and compare
// the bytes on disk with the returned result. The fixture gives each test its own new folder, so
// listing that folder also shows stray files. Refused calls go through expectRefusal, which wants
// the file name and a cause in the message; for system errors the cause comes from here, so it is
// the platform's own wording and not fixed text. Some tests change process-wide state (file-size
// limit, signal handling, umask) and put it back before they check results.
std::string reason(int error) {
    return std::system_category().message(error);
}

class PrintingSampleFile : public ::testing::Test {
protected:
    // mkdtemp replaces the six X characters inside the buffer it is given, so the pattern has to
    // be a writable string. dir_ is set only once the folder exists; the fatal assertion keeps the
    // test body from running without one.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tarvel-sample-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << reason(errno);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        // Tests leave entries with mode 0 or 0555, and a folder without write permission would
        // keep its contents from being removed. The walk yields a folder before going into it, so
        // the owner's rights are back by the time its entries are read.
        for (const auto &entry : fs::recursive_directory_iterator(dir_, ignored))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(dir_, ignored);
    }

    std::string path(const std::string &name) const { return dir_ + "/" + name; }

    static std::string contents(const std::string &file) {
        // Binary mode keeps CR and LF as stored. A file that cannot be opened reads as an empty
        // string, not as an error.
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void put(const std::string &file, const std::string &bytes) {
        // The stream is a temporary, destroyed at the end of the statement, so the bytes are
        // flushed and the file closed before the caller's next line. An existing file is cut to
        // nothing first.
        std::ofstream(file, std::ios::binary) << bytes;
    }
    // What the folder holds, so a left-behind temporary file shows.
    std::set<std::string> entries(const std::string &folder = {}) const {
        std::set<std::string> names;
        // Lists one level only, names without their folder. The set makes the comparison
        // independent of the order in which the file system returns entries.
        for (const auto &entry : fs::directory_iterator(folder.empty() ? dir_ : folder))
            names.insert(entry.path().filename().string());
        return names;
    }
    static mode_t permissionBits(const std::string &file) {
        struct stat info {};
        EXPECT_EQ(::stat(file.c_str(), &info), 0);
        // The mask drops the file type and keeps the permission bits with set-user-ID,
        // set-group-ID and sticky. If stat failed, the zeroed struct gives 0 after the failure is
        // recorded.
        return info.st_mode & 07777;
    }

    std::string dir_;
};

// A refusal must carry no text, and its message must hold the file name in «» quotes and the
// cause. Both are searched for as substrings, so the wording around them may change freely.
void expectRefusal(const SampleFileResult &result, const std::string &file,
                   const std::string &why) {
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.text.empty());
    EXPECT_NE(result.error.find("«" + file + "»"), std::string::npos) << result.error;
    EXPECT_NE(result.error.find(why), std::string::npos) << result.error;
}

// Ends in three line breaks, the last two being blank lines, so a save or open that trimmed the
// end would show. It has no CR, which lets the save test build the expected bytes by replacing
// each LF alone.
const std::string kSample = unicodeToCp1251(u"          ООО \"ОБРАЗЕЦ\"\n"
                                            u"!ИТОГ        _1200.00\n"
                                            u"^ККМ С [ФП]             1234567^\n"
                                            u"?      ЗА ПОКУПКУ! Ёё №\n"
                                            u"\n"
                                            u"\n");

TEST_F(PrintingSampleFile, SaveThenOpenGivesTheSameText) {
    const std::string file = path("receipt.txt");
    const SampleFileResult saved = writeSampleFile(file, kSample);
    ASSERT_TRUE(saved.ok) << saved.error;
    EXPECT_TRUE(saved.error.empty());

    std::string expectedBytes;
    for (const char c : kSample)
        expectedBytes += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(contents(file), expectedBytes) << "CR LF after each line, no byte-order mark";
    EXPECT_EQ(entries(), std::set<std::string>{"receipt.txt"}) << "no temporary file left";

    const SampleFileResult opened = readSampleFile(file);
    ASSERT_TRUE(opened.ok) << opened.error;
    EXPECT_EQ(opened.text, kSample);
    EXPECT_TRUE(opened.error.empty());
}

TEST_F(PrintingSampleFile, SaveReplacesAWholeLongerFileAndEndsLinesWithCrLf) {
    const std::string file = path("receipt.txt");
    put(file, std::string(5000, 'x'));
    // The input mixes the three kinds of break: CR LF must stay one break and not become two,
    // while the lone CR and the lone LF each grow into CR LF. Starting from 5000 bytes shows that
    // no tail of the old file remains.
    ASSERT_TRUE(writeSampleFile(file, "a\r\nb\rc\nd").ok);
    EXPECT_EQ(contents(file), "a\r\nb\r\nc\r\nd") << "no break added after the last line";
    ASSERT_TRUE(writeSampleFile(file, "").ok);
    EXPECT_EQ(contents(file), "");
}

struct LineBreakCase {
    std::string file;
    std::string text;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter.
// PrintToString escapes CR and LF, so they stay visible in the output.
void PrintTo(const LineBreakCase &c, std::ostream *out) {
    *out << ::testing::PrintToString(c.file);
}

class PrintingSampleFileBreaks : public PrintingSampleFile,
                                 public ::testing::WithParamInterface<LineBreakCase> {};

TEST_P(PrintingSampleFileBreaks, OpenTakesEveryKindOfLineBreak) {
    const LineBreakCase &c = GetParam();
    // The conversion is checked on its own and then through a file, which tells a conversion error
    // from a reading error. CR followed by LF is one break, in that order only: "\r\r\n\n" is CR,
    // CR LF, LF and gives three, while "\n\r" gives two.
    EXPECT_EQ(normalizeLineBreaks(c.file), c.text);
    put(path("in.txt"), c.file);
    const SampleFileResult opened = readSampleFile(path("in.txt"));
    ASSERT_TRUE(opened.ok) << opened.error;
    EXPECT_EQ(opened.text, c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PrintingSampleFileBreaks,
    ::testing::Values(LineBreakCase{"one\r\ntwo\r\n", "one\ntwo\n"},
                      LineBreakCase{"one\ntwo\n", "one\ntwo\n"},
                      LineBreakCase{"one\rtwo\r", "one\ntwo\n"},
                      LineBreakCase{"a\r\nb\rc\nd", "a\nb\nc\nd"}, LineBreakCase{"\n\r", "\n\n"},
                      LineBreakCase{"\r\r\n\n", "\n\n\n"}, LineBreakCase{"\r", "\n"},
                      LineBreakCase{"no break", "no break"}, LineBreakCase{"", ""}));

TEST_F(PrintingSampleFile, EveryByteButTheBreaksSurvivesOpenThenSave) {
    std::string bytes;
    // Leaves 254 values, the zero byte included, so text handling that stopped at a zero would
    // lose data. CR and LF are left out because opening and saving convert them.
    for (int b = 0; b < 256; ++b)
        if (b != '\r' && b != '\n') bytes += static_cast<char>(b);
    const std::string original = bytes + "\r\n" + bytes;
    put(path("in.txt"), original);

    const SampleFileResult opened = readSampleFile(path("in.txt"));
    ASSERT_TRUE(opened.ok) << opened.error;
    EXPECT_EQ(opened.text, bytes + "\n" + bytes);
    ASSERT_TRUE(writeSampleFile(path("out.txt"), opened.text).ok);
    EXPECT_EQ(contents(path("out.txt")), original);
}

TEST_F(PrintingSampleFile, MissingFileIsNamed) {
    const std::string file = path("missing.txt");
    expectRefusal(readSampleFile(file), file, reason(ENOENT));
    EXPECT_TRUE(entries().empty()) << "opening creates nothing";
}

TEST_F(PrintingSampleFile, FolderAndDeviceAreNoSampleFiles) {
    expectRefusal(readSampleFile(dir_), dir_, "папка");
    expectRefusal(readSampleFile("/dev/null"), "/dev/null", "устройство");
}

TEST_F(PrintingSampleFile, PipeIsRefusedWithoutWaitingForAWriter) {
    const std::string fifo = path("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << reason(errno);
    // The read runs on its own thread because opening a pipe for reading normally waits for a
    // writer. The explicit launch policy matters: a deferred call would not start until asked for
    // its result, and the timed wait could not measure it.
    auto reading = std::async(std::launch::async, [&] { return readSampleFile(fifo); });
    if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Release the blocked open so the test can end.
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        reading.wait();
        if (writer >= 0) ::close(writer);
        FAIL() << "reading a pipe blocked";
    }
    expectRefusal(reading.get(), fifo, "канал");
}

TEST_F(PrintingSampleFile, FileOverTheLimitIsRefusedOneAtTheLimitIsRead) {
    const std::string atLimit = path("at-limit.txt");
    const std::string over = path("over.txt");
    put(atLimit, "");
    put(over, "");
    // truncate extends the empty file with zero bytes, so the size is exact without writing the
    // data. Zeros hold no line breaks, so the text read back has the same length as the file.
    ASSERT_EQ(::truncate(atLimit.c_str(), kSampleFileLimit), 0);
    ASSERT_EQ(::truncate(over.c_str(), kSampleFileLimit + 1), 0);

    const SampleFileResult read = readSampleFile(atLimit);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.text.size(), kSampleFileLimit);
    expectRefusal(readSampleFile(over), over, "слишком большой для образца чека");
}

TEST_F(PrintingSampleFile, UnreadableFileIsNamed) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
    const std::string file = path("secret.txt");
    put(file, "text");
    ASSERT_EQ(::chmod(file.c_str(), 0), 0);
    expectRefusal(readSampleFile(file), file, reason(EACCES));
}

TEST_F(PrintingSampleFile, SaveUnderAFileFailsAndCreatesNothing) {
    const std::string blocker = path("file.txt");
    put(blocker, "keep");
    // The parent of this path is a regular file, so the system reports ENOTDIR and not a missing
    // file.
    const std::string file = blocker + "/child.txt";
    expectRefusal(writeSampleFile(file, kSample), file, reason(ENOTDIR));
    EXPECT_EQ(contents(blocker), "keep");
    EXPECT_EQ(entries(), std::set<std::string>{"file.txt"});
}

TEST_F(PrintingSampleFile, SaveOntoAFolderIsRefused) {
    const std::string folder = path("folder");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    expectRefusal(writeSampleFile(folder, kSample), folder, "папка");
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(entries(), std::set<std::string>{"folder"});
}

TEST_F(PrintingSampleFile, FailedWriteLeavesTheOldFileWholeAndNoTemporary) {
    const std::string file = path("receipt.txt");
    put(file, "old receipt\r\n");
    // A file-size limit makes the write fail the way a full disk does, for root as well.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit is lowered. An unprivileged process could not raise a lowered hard limit
    // again, and the restore below would fail.
    small.rlim_cur = 64;
    if (::setrlimit(RLIMIT_FSIZE, &small) != 0) GTEST_SKIP() << "cannot lower the file-size limit";
    // By default SIGXFSZ ends the process. Ignored, it lets the write past 64 bytes return EFBIG,
    // which the 4096-byte text is sure to reach.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    const SampleFileResult result = writeSampleFile(file, std::string(4096, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    expectRefusal(result, file, reason(EFBIG));
    EXPECT_EQ(contents(file), "old receipt\r\n");
    EXPECT_EQ(entries(), std::set<std::string>{"receipt.txt"});
}

TEST_F(PrintingSampleFile, UnwritableFolderOrFileKeepsTheOldFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
    const std::string folder = path("locked");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string inLocked = folder + "/receipt.txt";
    put(inLocked, "old");
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    expectRefusal(writeSampleFile(inLocked, kSample), inLocked, reason(EACCES));
    EXPECT_EQ(contents(inLocked), "old");
    EXPECT_EQ(entries(folder), std::set<std::string>{"receipt.txt"});

    // Here the folder is writable and only the file is not. Renaming another file over it would
    // need rights on the folder alone, so this case requires the file's own write permission to be
    // respected.
    const std::string readOnly = path("read-only.txt");
    put(readOnly, "old");
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    expectRefusal(writeSampleFile(readOnly, kSample), readOnly, reason(EACCES));
    EXPECT_EQ(contents(readOnly), "old");
}

TEST_F(PrintingSampleFile, SaveThroughASymlinkKeepsTheLink) {
    const std::string real = path("real.txt");
    put(real, "old");
    ASSERT_EQ(::mkdir(path("links").c_str(), 0700), 0);
    const std::string first = path("links/first.txt");
    const std::string second = path("second.txt");
    ASSERT_EQ(::symlink("../second.txt", first.c_str()), 0); // relative, to another link
    ASSERT_EQ(::symlink(real.c_str(), second.c_str()), 0);

    // The path goes from links/first.txt to second.txt to real.txt. The first link is relative and
    // must be resolved from the folder that holds it, not from the working directory.
    ASSERT_TRUE(writeSampleFile(first, "new\n").ok);
    EXPECT_TRUE(fs::is_symlink(first));
    EXPECT_TRUE(fs::is_symlink(second));
    EXPECT_EQ(contents(real), "new\r\n");
    EXPECT_EQ(entries(), (std::set<std::string>{"links", "real.txt", "second.txt"}));

    const SampleFileResult opened = readSampleFile(first);
    ASSERT_TRUE(opened.ok) << opened.error;
    EXPECT_EQ(opened.text, "new\n");
}

TEST_F(PrintingSampleFile, SaveThroughADanglingSymlinkCreatesItsTarget) {
    const std::string link = path("link.txt");
    ASSERT_EQ(::symlink("target.txt", link.c_str()), 0);
    ASSERT_TRUE(writeSampleFile(link, "x\n").ok);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(contents(path("target.txt")), "x\r\n");
}

TEST_F(PrintingSampleFile, SaveKeepsPermissionBitsAndNewFilesFollowTheUmask) {
    const std::string existing = path("existing.txt");
    put(existing, "old");
    // Set explicitly, since the mode put gives a file depends on the umask.
    ASSERT_EQ(::chmod(existing.c_str(), 0640), 0);
    ASSERT_TRUE(writeSampleFile(existing, kSample).ok);
    EXPECT_EQ(permissionBits(existing), 0640u);

    // With umask 027 a file created with mode 0666 gets 0640. The umask belongs to the whole
    // process, so it is restored before the assertion can leave the test.
    const mode_t previous = ::umask(027);
    const SampleFileResult created = writeSampleFile(path("new.txt"), kSample);
    ::umask(previous);
    ASSERT_TRUE(created.ok) << created.error;
    EXPECT_EQ(permissionBits(path("new.txt")), 0640u);
}

} // namespace
} // namespace tarvel
