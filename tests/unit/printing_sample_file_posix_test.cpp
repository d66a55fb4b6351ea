// The sample receipt file on real files in a temporary folder: line breaks both ways, every
// byte kept, refusals that name the file, and saves that never leave a half-written file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <set>
#include <string>
#include <system_error>

#include "printing/cp1251.h"
#include "printing/sample_file.h"
#include "support/as_user.h"
#include "support/case_names.h"
#include "support/errno_words.h"
#include "support/file_contents.h"

using tarvel::testing::asUser;
using tarvel::testing::fileContents;
using tarvel::testing::operatorWords;
using tarvel::testing::reason;

namespace tarvel {
namespace {

namespace fs = std::filesystem;

// Runs readSampleFile and writeSampleFile on real files and checks the bytes on disk, the text
// read back and what a refused save leaves behind. Each test works in a temporary folder of its
// own, fills it with put and afterwards looks at contents, folder entries and, where it matters,
// owner, mode and inode. The parameterized suites build on the same fixture, and two of them need
// root to set up files or links of other users. The file-size limit, the signal handling and the
// umask belong to the whole process, so tests that change them put them back straight after the
// save.
class PrintingSampleFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tarvel-sample-XXXXXX").string();
        // mkdtemp replaces the X characters in the buffer itself, so it needs a writable string,
        // and dir_ is taken from it only after success. The new folder is open to its owner alone
        // (0700).
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << reason(errno);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        // Some tests take permissions away. Owner rights are added back first, since a folder
        // without write or search permission would keep its contents from being removed.
        for (const auto &entry : fs::recursive_directory_iterator(dir_, ignored))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(dir_, ignored);
    }

    std::string path(const std::string &name) const { return dir_ + "/" + name; }

    static void put(const std::string &file, const std::string &bytes) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the next call already sees the bytes. Earlier contents of the file are dropped.
        std::ofstream(file, std::ios::binary) << bytes;
    }
    // What the folder holds, so a left-behind temporary file shows.
    std::set<std::string> entries(const std::string &folder = {}) const {
        // Only names directly inside the folder are listed, with a subfolder as one entry. The set
        // makes the comparison independent of the order in which the file system returns them.
        std::set<std::string> names;
        for (const auto &entry : fs::directory_iterator(folder.empty() ? dir_ : folder))
            names.insert(entry.path().filename().string());
        return names;
    }
    // The mask drops the file type that st_mode also holds and keeps the set-id and sticky bits
    // beside the usual nine.
    static mode_t permissionBits(const std::string &file) { return statOf(file).st_mode & 07777; }
    static struct stat statOf(const std::string &file) {
        struct stat info {};
        // lstat describes a symbolic link itself and not the file it points at.
        EXPECT_EQ(::lstat(file.c_str(), &info), 0) << file;
        return info;
    }

    std::string dir_;
};

// A refusal carries no text, names the file between « and », and contains the given reason
// somewhere. The file must be spelled as it was passed to the read or save, so for a link it is
// the path of the link and not of its target.
void expectRefusal(const SampleFileResult &result, const std::string &file,
                   const std::string &why) {
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.text.empty());
    EXPECT_NE(result.error.find("«" + file + "»"), std::string::npos) << result.error;
    EXPECT_NE(result.error.find(why), std::string::npos) << result.error;
}

// Text as the program holds it: Windows-1251 bytes with a bare LF for each break. It ends in two
// empty lines, which a round trip must not trim.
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

    // The sample holds no CR, so turning each LF into CR LF gives exactly the bytes expected on
    // disk.
    std::string expectedBytes;
    for (const char c : kSample)
        expectedBytes += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(fileContents(file), expectedBytes) << "CR LF after each line, no byte-order mark";
    EXPECT_EQ(entries(), std::set<std::string>{"receipt.txt"}) << "no temporary file left";

    const SampleFileResult opened = readSampleFile(file);
    ASSERT_TRUE(opened.ok) << opened.error;
    EXPECT_EQ(opened.text, kSample);
    EXPECT_TRUE(opened.error.empty());
}

TEST_F(PrintingSampleFile, SaveReplacesAWholeLongerFileAndEndsLinesWithCrLf) {
    const std::string file = path("receipt.txt");
    // The old file is far longer than the new text, so a save that only overwrote the beginning
    // would leave a tail of x characters.
    put(file, std::string(5000, 'x'));
    // The input mixes all three kinds of break. CR LF counts as one, so the text is four lines
    // with three breaks, not four.
    ASSERT_TRUE(writeSampleFile(file, "a\r\nb\rc\nd").ok);
    EXPECT_EQ(fileContents(file), "a\r\nb\r\nc\r\nd") << "no break added after the last line";
    ASSERT_TRUE(writeSampleFile(file, "").ok);
    EXPECT_EQ(fileContents(file), "");
}

// The bytes as they stand on disk, and the text expected from them with every break turned into
// one LF.
struct LineBreakCase {
    std::string file;
    std::string text;
};

void PrintTo(const LineBreakCase &c, std::ostream *out) {
    *out << ::testing::PrintToString(c.file);
}

// The shared fixture is already a gtest Test, so the parameter comes from WithParamInterface.
// TestWithParam would bring in a second Test base.
class PrintingSampleFileBreaks : public PrintingSampleFile,
                                 public ::testing::WithParamInterface<LineBreakCase> {};

TEST_P(PrintingSampleFileBreaks, OpenTakesEveryKindOfLineBreak) {
    const LineBreakCase &c = GetParam();
    // The conversion is checked alone first and then through a real file, so a failure shows
    // whether the rule or the reading is wrong.
    EXPECT_EQ(normalizeLineBreaks(c.file), c.text);
    put(path("in.txt"), c.file);
    const SampleFileResult opened = readSampleFile(path("in.txt"));
    ASSERT_TRUE(opened.ok) << opened.error;
    EXPECT_EQ(opened.text, c.text);
}

// A CR joins only an LF that directly follows it. So "\n\r" is two breaks, and "\r\r\n\n" is
// three: a lone CR, a CR LF pair and a lone LF.
INSTANTIATE_TEST_SUITE_P(
    Files, PrintingSampleFileBreaks,
    ::testing::Values(LineBreakCase{"one\r\ntwo\r\n", "one\ntwo\n"},
                      LineBreakCase{"one\ntwo\n", "one\ntwo\n"},
                      LineBreakCase{"one\rtwo\r", "one\ntwo\n"},
                      LineBreakCase{"a\r\nb\rc\nd", "a\nb\nc\nd"}, LineBreakCase{"\n\r", "\n\n"},
                      LineBreakCase{"\r\r\n\n", "\n\n\n"}, LineBreakCase{"\r", "\n"},
                      LineBreakCase{"no break", "no break"}, LineBreakCase{"", ""}),
    [](const auto &info) { return testing::bytesName(info.param.file); });

TEST_F(PrintingSampleFile, EveryByteButTheBreaksSurvivesOpenThenSave) {
    std::string bytes;
    // CR and LF are left out because they are converted; the other 254 values, NUL included, must
    // pass untouched. The original separates its two halves with CR LF, the form a save writes, so
    // the whole file can be compared byte for byte.
    for (int b = 0; b < 256; ++b)
        if (b != '\r' && b != '\n') bytes += static_cast<char>(b);
    const std::string original = bytes + "\r\n" + bytes;
    put(path("in.txt"), original);

    const SampleFileResult opened = readSampleFile(path("in.txt"));
    ASSERT_TRUE(opened.ok) << opened.error;
    EXPECT_EQ(opened.text, bytes + "\n" + bytes);
    ASSERT_TRUE(writeSampleFile(path("out.txt"), opened.text).ok);
    EXPECT_EQ(fileContents(path("out.txt")), original);
}

TEST_F(PrintingSampleFile, MissingFileIsNamed) {
    const std::string file = path("missing.txt");
    expectRefusal(readSampleFile(file), file, operatorWords(ENOENT));
    EXPECT_TRUE(entries().empty()) << "opening creates nothing";
}

TEST_F(PrintingSampleFile, FolderAndDeviceAreNoSampleFiles) {
    expectRefusal(readSampleFile(dir_), dir_, "папка");
    // Reading this device would simply give an empty text, so the refusal has to come from the
    // kind of file and not from a failed read.
    expectRefusal(readSampleFile("/dev/null"), "/dev/null", "устройство");
}

TEST_F(PrintingSampleFile, PipeIsRefusedWithoutWaitingForAWriter) {
    const std::string fifo = path("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << reason(errno);
    // Opening a pipe for reading normally waits until someone opens it for writing. The read runs
    // on its own thread so that the test can notice such a wait.
    auto reading = std::async(std::launch::async, [&] { return readSampleFile(fifo); });
    // The future returned by std::async waits for its task when destroyed, so failing here without
    // freeing the reader would hang the test run.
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
    // truncate lengthens the empty file with zero bytes, so nothing of that size has to be
    // written. Zeros are not line breaks, which is why the text read back has exactly the size of
    // the file.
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
    expectRefusal(readSampleFile(file), file, operatorWords(EACCES));
}

TEST_F(PrintingSampleFile, SaveUnderAFileFailsAndCreatesNothing) {
    const std::string blocker = path("file.txt");
    put(blocker, "keep");
    const std::string file = blocker + "/child.txt";
    // A regular file stands where the path needs a folder, so the system answers ENOTDIR rather
    // than ENOENT.
    expectRefusal(writeSampleFile(file, kSample), file, operatorWords(ENOTDIR));
    EXPECT_EQ(fileContents(blocker), "keep");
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
    // The old receipt is 13 bytes and fits under 64, while the new text of 4096 does not. Only the
    // soft limit is lowered, so the process may raise it again without special rights.
    small.rlim_cur = 64;
    if (::setrlimit(RLIMIT_FSIZE, &small) != 0) GTEST_SKIP() << "cannot lower the file-size limit";
    // Writing past the limit also raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the write returns EFBIG instead.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    const SampleFileResult result = writeSampleFile(file, std::string(4096, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    // The checks wait until the limit is back, because it would also apply to test output
    // redirected to a file.
    expectRefusal(result, file, operatorWords(EFBIG));
    EXPECT_EQ(fileContents(file), "old receipt\r\n");
    EXPECT_EQ(entries(), std::set<std::string>{"receipt.txt"});
}

TEST_F(PrintingSampleFile, SaveThroughASymlinkKeepsTheLink) {
    const std::string real = path("real.txt");
    put(real, "old");
    ASSERT_EQ(::mkdir(path("links").c_str(), 0700), 0);
    const std::string first = path("links/first.txt");
    const std::string second = path("second.txt");
    // The target of a relative link counts from the folder that holds the link, not from the
    // working directory: links/first.txt leads to second.txt one level up, and that leads to
    // real.txt. The save has to follow both steps.
    ASSERT_EQ(::symlink("../second.txt", first.c_str()), 0); // relative, to another link
    ASSERT_EQ(::symlink(real.c_str(), second.c_str()), 0);

    ASSERT_TRUE(writeSampleFile(first, "new\n").ok);
    EXPECT_TRUE(fs::is_symlink(first));
    EXPECT_TRUE(fs::is_symlink(second));
    EXPECT_EQ(fileContents(real), "new\r\n");
    // The extra parentheses keep the macro from taking the commas inside the braces as separators
    // of its own arguments.
    EXPECT_EQ(entries(), (std::set<std::string>{"links", "real.txt", "second.txt"}));

    const SampleFileResult opened = readSampleFile(first);
    ASSERT_TRUE(opened.ok) << opened.error;
    EXPECT_EQ(opened.text, "new\n");
}

TEST_F(PrintingSampleFile, SaveThroughADanglingSymlinkCreatesItsTarget) {
    const std::string link = path("link.txt");
    // The target does not exist yet and is given relative to the link, so the new file must appear
    // beside the link, in the test's folder.
    ASSERT_EQ(::symlink("target.txt", link.c_str()), 0);
    ASSERT_TRUE(writeSampleFile(link, "x\n").ok);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fileContents(path("target.txt")), "x\r\n");
}

TEST_F(PrintingSampleFile, SaveKeepsPermissionBitsAndNewFilesFollowTheUmask) {
    const std::string existing = path("existing.txt");
    put(existing, "old");
    ASSERT_EQ(::chmod(existing.c_str(), 0640), 0);
    ASSERT_TRUE(writeSampleFile(existing, kSample).ok);
    EXPECT_EQ(permissionBits(existing), 0640u);

    // A new file asks for 0666 and the umask 027 takes away group write and all rights of others,
    // which leaves 0640. The old umask returns before the assertion, since a failed ASSERT leaves
    // the test at once.
    const mode_t previous = ::umask(027);
    const SampleFileResult created = writeSampleFile(path("new.txt"), kSample);
    ::umask(previous);
    ASSERT_TRUE(created.ok) << created.error;
    EXPECT_EQ(permissionBits(path("new.txt")), 0640u);
}

// The operator of the tests that need a second user: the unprivileged "nobody", saving among
// files of root, who plays the other user.
constexpr uid_t kOperator = 65534;
constexpr gid_t kOperatorGroup = 65534;
constexpr uid_t kOther = 0;
constexpr gid_t kOtherGroup = 0;
constexpr gid_t kSharedGroup = 4242; // a group the operator may or may not belong to

// The outcome of a save made by the child process; ok and error mean something only when ran is
// true.
struct ChildResult {
    bool ran = false; // false: the child could not become the operator
    bool ok = false;
    std::string error;
};

// Runs `save` in a child process that has become the operator, with `groups` as its only
// supplementary groups. Needs root, which can become anyone.
ChildResult asOperator(const std::function<SampleFileResult()> &save,
                       const std::vector<gid_t> &groups) {
    // Only one string comes back from the child, so the result is packed into it: the first
    // character is 1 or 0 for ok, and the rest is the error text. A refused save thus arrives as
    // "0" followed by its message.
    const std::optional<std::string> message = asUser(kOperator, kOperatorGroup, groups, [&] {
        const SampleFileResult result = save();
        return (result.ok ? "1" : "0") + result.error;
    });
    // A finished save sends at least its 1 or 0, so a missing or empty message means that no save
    // was reported.
    if (!message || message->empty()) return {};
    return {true, (*message)[0] == '1', message->substr(1)};
}

enum class Who { Operator, Other };
enum class Group { Operators, Others, Shared };

// One arrangement of owners and modes together with the expected outcome. The folder's group is
// always that of the other user, so in a folder that is not the operator's own, the last octal
// digit of folderMode decides what the operator may do there.
struct SharedSaveCase {
    const char *name;
    Who folderOwner;
    mode_t folderMode;
    Who fileOwner;
    Group fileGroup;
    mode_t fileMode;
    bool operatorInShared;
    // What the save does: refused (with EACCES), in place (same inode) or replaced atomically.
    enum class Outcome { Refused, InPlace, Replaced } outcome;
};

void PrintTo(const SharedSaveCase &c, std::ostream *out) {
    *out << c.name;
}

class PrintingSampleFileShared : public PrintingSampleFile,
                                 public ::testing::WithParamInterface<SharedSaveCase> {};

// Every save keeps the file's owner, group and permissions; an atomic save only where it can.
TEST_P(PrintingSampleFileShared, SaveKeepsOwnerGroupAndLinksOrRefuses) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to play a second user";
    const SharedSaveCase &c = GetParam();
    // The temporary folder was made by root with mode 0700. Without search permission for others
    // the operator could not even reach the folder inside it, and every case would end in a
    // refusal.
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    const std::string folder = path("folder");
    const std::string file = folder + "/receipt.txt";
    const auto uid = [](Who who) { return who == Who::Operator ? kOperator : kOther; };
    const gid_t gid = c.fileGroup == Group::Operators ? kOperatorGroup
                      : c.fileGroup == Group::Others  ? kOtherGroup
                                                      : kSharedGroup;
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    put(file, "old receipt\r\n");
    ASSERT_EQ(::chown(file.c_str(), uid(c.fileOwner), gid), 0);
    ASSERT_EQ(::chmod(file.c_str(), c.fileMode), 0);
    ASSERT_EQ(::chown(folder.c_str(), uid(c.folderOwner), kOtherGroup), 0);
    // The mode given to mkdir is reduced by the umask, so chmod sets the exact mode of the case.
    // It comes last, after the file has been put in place.
    ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
    const struct stat before = statOf(file);

    std::vector<gid_t> groups;
    if (c.operatorInShared) groups.push_back(kSharedGroup);
    const ChildResult result = asOperator([&] { return writeSampleFile(file, "new\n"); }, groups);
    // A child that could not change its user says nothing about saving, so the case is skipped and
    // not failed.
    if (!result.ran) GTEST_SKIP() << "cannot become user " << kOperator;

    const struct stat after = statOf(file);
    EXPECT_EQ(after.st_uid, before.st_uid) << "owner";
    EXPECT_EQ(after.st_gid, before.st_gid) << "group";
    EXPECT_EQ(after.st_mode & 07777, c.fileMode) << "permission bits";
    EXPECT_EQ(entries(folder), std::set<std::string>{"receipt.txt"}) << "no temporary file left";
    switch (c.outcome) {
    case SharedSaveCase::Outcome::Refused:
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.error.find(operatorWords(EACCES)), std::string::npos) << result.error;
        EXPECT_EQ(fileContents(file), "old receipt\r\n");
        break;
    case SharedSaveCase::Outcome::InPlace:
    case SharedSaveCase::Outcome::Replaced:
        EXPECT_TRUE(result.ok) << result.error;
        EXPECT_EQ(fileContents(file), "new\r\n");
        // A replacement exists beside the old file until it is renamed over it, so the two cannot
        // share an inode number. An equal number therefore means that the old file itself was
        // written.
        EXPECT_EQ(after.st_ino == before.st_ino, c.outcome == SharedSaveCase::Outcome::InPlace)
            << "same file written in place, or a new one renamed over it";
        break;
    }
}

using Outcome = SharedSaveCase::Outcome;
// A replacement must end up with the same owner and group as the old file. The operator can give a
// new file its own user and any group it belongs to, so the file with group 4242 is replaced while
// the operator is a member and written in place once it is not. Files of the other user can only
// be written in place. In the operator's own folder a rename over the 0444 file would be possible,
// yet the save is refused, because the file's own mode forbids writing.
INSTANTIATE_TEST_SUITE_P(
    Files, PrintingSampleFileShared,
    ::testing::Values(SharedSaveCase{"ownFileInOwnFolder", Who::Operator, 0755, Who::Operator,
                                     Group::Operators, 0640, false, Outcome::Replaced},
                      SharedSaveCase{"ownFileInAFolderTheOperatorMayNotWrite", Who::Other, 0755,
                                     Who::Operator, Group::Operators, 0644, false,
                                     Outcome::InPlace},
                      SharedSaveCase{"anotherUsersWritableFile", Who::Other, 0777, Who::Other,
                                     Group::Others, 0666, false, Outcome::InPlace},
                      SharedSaveCase{"fileSharedThroughItsGroup", Who::Other, 0777, Who::Other,
                                     Group::Shared, 0664, true, Outcome::InPlace},
                      SharedSaveCase{"ownFileOfAGroupTheOperatorIsIn", Who::Other, 0777,
                                     Who::Operator, Group::Shared, 0660, true, Outcome::Replaced},
                      SharedSaveCase{"ownFileOfAGroupTheOperatorLeft", Who::Other, 0777,
                                     Who::Operator, Group::Shared, 0660, false, Outcome::InPlace},
                      SharedSaveCase{"readOnlyFileInAFolderTheOperatorMayNotWrite", Who::Other,
                                     0755, Who::Operator, Group::Operators, 0444, false,
                                     Outcome::Refused},
                      SharedSaveCase{"readOnlyFileInOwnFolder", Who::Operator, 0755, Who::Operator,
                                     Group::Operators, 0444, false, Outcome::Refused},
                      SharedSaveCase{"anotherUsersFileTheOperatorMayOnlyRead", Who::Other, 0777,
                                     Who::Other, Group::Others, 0644, false, Outcome::Refused}),
    testing::CaseName{});

TEST_F(PrintingSampleFile, SaveOfAHardLinkedFileReachesEveryName) {
    const std::string file = path("receipt.txt");
    const std::string other = path("other-name.txt");
    put(file, "old");
    // Renaming a new file over one name would leave the other name on the old contents. Both names
    // therefore have to show the new text and the link count has to stay at two.
    ASSERT_EQ(::link(file.c_str(), other.c_str()), 0);
    const SampleFileResult saved = writeSampleFile(file, "new\n");
    ASSERT_TRUE(saved.ok) << saved.error;
    EXPECT_EQ(fileContents(file), "new\r\n");
    EXPECT_EQ(fileContents(other), "new\r\n");
    EXPECT_EQ(statOf(file).st_nlink, 2u);
    EXPECT_EQ(entries(), (std::set<std::string>{"other-name.txt", "receipt.txt"}));
}

TEST_F(PrintingSampleFile, AnInPlaceSaveThatCannotFitLeavesTheOldFileWhole) {
    // A second name makes the save write in place; a file-size limit refuses its room before
    // anything of the old file is cut.
    const std::string file = path("receipt.txt");
    put(file, "old receipt\r\n");
    // The second name rules out a replacement, so here the old contents are protected only by the
    // order of steps within the in-place save.
    ASSERT_EQ(::link(file.c_str(), path("other-name.txt").c_str()), 0);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 64;
    if (::setrlimit(RLIMIT_FSIZE, &small) != 0) GTEST_SKIP() << "cannot lower the file-size limit";
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    const SampleFileResult result = writeSampleFile(file, std::string(4096, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    expectRefusal(result, file, operatorWords(EFBIG));
    // The word means "lost". It must not appear in the message, because the old receipt is still
    // complete.
    EXPECT_EQ(result.error.find("потеряно"), std::string::npos) << result.error;
    EXPECT_EQ(fileContents(file), "old receipt\r\n");
}

// Saver is the user running the test, which is root here. Stranger becomes user 4343, who is
// neither the saver nor the owner of the folder in any case of the table.
enum class LinkOwner { Saver, FolderOwner, Stranger };

// A link is expected to be refused only when three things meet: the folder has the sticky bit,
// others may write to it, and the link belongs neither to the saver nor to the folder's owner.
struct StickyLinkCase {
    const char *name;
    mode_t folderMode;
    uid_t folderOwner;
    LinkOwner linkOwner;
    bool reachedThroughAnotherLink; // the operator's own link elsewhere points at this one
    bool refused;
};

void PrintTo(const StickyLinkCase &c, std::ostream *out) {
    *out << c.name;
}

class PrintingSampleFileSticky : public PrintingSampleFile,
                                 public ::testing::WithParamInterface<StickyLinkCase> {};

// The operator (root here) saves through a link in a shared folder like /tmp to a file in a
// folder of its own: only a link of the operator's or of the folder's owner is followed.
TEST_P(PrintingSampleFileSticky, SaveFollowsALinkInASharedFolderOnlyWhenItsOwnerMayBeTrusted) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the link another owner";
    const StickyLinkCase &c = GetParam();
    const std::string home = path("home");
    const std::string shared = path("shared");
    ASSERT_EQ(::mkdir(home.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(::chown(shared.c_str(), c.folderOwner, c.folderOwner), 0);
    // Set explicitly because the umask would strip write permission from the mode given to mkdir,
    // and the rule under test depends on those bits and on the sticky bit.
    ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);
    const std::string precious = home + "/precious.txt";
    put(precious, "precious");
    const std::string link = shared + "/receipt.txt";
    ASSERT_EQ(::symlink(precious.c_str(), link.c_str()), 0);
    const uid_t linkOwner = c.linkOwner == LinkOwner::Saver         ? ::geteuid()
                            : c.linkOwner == LinkOwner::FolderOwner ? c.folderOwner
                                                                    : 4343;
    // lchown changes the owner of the link itself; chown would follow it and give precious.txt
    // away instead.
    ASSERT_EQ(::lchown(link.c_str(), linkOwner, linkOwner), 0);
    std::string saveAs = link;
    // The first link lies in the saver's own 0700 folder and is acceptable by itself. A refusal
    // here shows that each link on the way is checked, not just the path that was given.
    if (c.reachedThroughAnotherLink) {
        saveAs = home + "/via.txt";
        ASSERT_EQ(::symlink(link.c_str(), saveAs.c_str()), 0);
    }

    const SampleFileResult result = writeSampleFile(saveAs, "new\n");
    EXPECT_TRUE(fs::is_symlink(link));
    if (c.refused) {
        // The message has to name both the path the saver asked for and the link that stopped the
        // save. The two differ when the save starts at via.txt.
        expectRefusal(result, saveAs, "«" + link + "»");
        EXPECT_EQ(fileContents(precious), "precious");
    } else {
        EXPECT_TRUE(result.ok) << result.error;
        EXPECT_EQ(fileContents(precious), "new\r\n");
    }
}

// In the two cases that allow a sticky-folder link by its owner, the folder belongs to 65534 while
// root saves, so each permitted owner is tested apart from the other. With mode 01755 the sticky
// bit is set but nobody except the owner can add entries, so even the stranger's link is followed;
// the same holds for 0777, where the sticky bit is absent.
INSTANTIATE_TEST_SUITE_P(
    Links, PrintingSampleFileSticky,
    ::testing::Values(
        StickyLinkCase{"strangersLinkInStickyFolder", 01777, 0, LinkOwner::Stranger, false, true},
        StickyLinkCase{"strangersLinkReachedThroughOwnLink", 01777, 0, LinkOwner::Stranger, true,
                       true},
        StickyLinkCase{"ownLinkInStickyFolder", 01777, 65534, LinkOwner::Saver, false, false},
        StickyLinkCase{"folderOwnersLinkInStickyFolder", 01777, 65534, LinkOwner::FolderOwner,
                       false, false},
        StickyLinkCase{"strangersLinkInFolderWithoutStickyBit", 0777, 0, LinkOwner::Stranger, false,
                       false},
        StickyLinkCase{"strangersLinkInStickyFolderOnlyItsOwnerWrites", 01755, 0,
                       LinkOwner::Stranger, false, false}),
    testing::CaseName{});

} // namespace
} // namespace tarvel
