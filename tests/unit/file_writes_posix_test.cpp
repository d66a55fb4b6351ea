// The files the tools write, on real files as a second user: a replacement keeps the old file's
// ACL and extended attributes and never opens it wider; the trace file takes only a regular
// file, never waits on a pipe, is its owner's alone, appends whole lines from two programs at
// once, and tells its first failed write once (a file-size limit, a full tmpfs).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "exchanges/log/trace_file.h"
#include "platform/file_io.h"
#include "support/as_user.h"
#include "support/errno_words.h"
#include "support/file_contents.h"

using tarvel::testing::asUser;
using tarvel::testing::fileContents;
using tarvel::testing::inChild;
using tarvel::testing::operatorWords;
using tarvel::testing::reason;

namespace tarvel {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kOperator = 65534;
constexpr gid_t kOperatorGroup = 65534;
constexpr uid_t kColleague = 4343;   // another user of the machine
constexpr gid_t kSharedGroup = 4242; // a group the colleague belongs to

void put(const std::string &file, const std::string &bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

struct stat statOf(const std::string &file) {
    struct stat info {};
    EXPECT_EQ(::lstat(file.c_str(), &info), 0) << file;
    return info;
}

// "ok", or the reason the user may not open the file for writing.
std::string tryToWrite(const std::string &file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd < 0) return reason(errno);
    ::close(fd);
    return "ok";
}

// Every extended attribute of the file, the access ACL (system.posix_acl_access) among them.
std::map<std::string, std::string> attributes(const std::string &file) {
    std::map<std::string, std::string> all;
    char names[4096];
    const ssize_t length = ::llistxattr(file.c_str(), names, sizeof names);
    for (ssize_t at = 0; length > 0 && at < length;) {
        const std::string name(names + at);
        char value[4096];
        const ssize_t size = ::lgetxattr(file.c_str(), name.c_str(), value, sizeof value);
        all[name] = size >= 0 ? std::string(value, static_cast<std::size_t>(size)) : "?";
        at += static_cast<ssize_t>(name.size()) + 1;
    }
    return all;
}

bool run(const std::string &command) {
    return std::system(("(" + command + ") >/dev/null 2>&1").c_str()) == 0;
}

class FileWrites : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tarvel-files-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << reason(errno);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    std::string path(const std::string &name) const { return dir_ + "/" + name; }

    std::string dir_;
};

// ---- A replacement keeps the ACL and the attributes ------------------------------------------

struct AclCase {
    const char *name;
    const char *setUp;             // applied to the old file, "%s" its name
    bool defaultAclOnFolder;       // the folder hands a default ACL to new files
    const char *colleagueMayWrite; // "ok" or the reason, after the save
    bool replaced;                 // false: the old file is written in place
};

void PrintTo(const AclCase &c, std::ostream *out) {
    *out << c.name;
}

class FileWritesAcl : public FileWrites, public ::testing::WithParamInterface<AclCase> {};

// The operator saves over a file of its own that the colleague's group or the colleague itself
// is granted something on: after the save the colleague may do exactly what it could before.
TEST_P(FileWritesAcl, SaveCarriesTheAclAndAttributesOverAndNeverWidensAccess) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to play the operator and a colleague";
    if (!run("command -v setfacl && command -v setfattr"))
        GTEST_SKIP() << "setfacl or setfattr missing (the acl and attr packages, scripts/deps)";
    const AclCase &c = GetParam();
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    const std::string folder = path("folder");
    const std::string file = folder + "/receipt.txt";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    put(file, "old receipt\r\n");
    ASSERT_EQ(::chown(folder.c_str(), kOperator, kOperatorGroup), 0);
    ASSERT_EQ(::chown(file.c_str(), kOperator, kSharedGroup), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    char command[1024];
    std::snprintf(command, sizeof command, c.setUp, file.c_str());
    if (!run(command)) GTEST_SKIP() << "this file system takes no ACL or attribute: " << command;
    if (c.defaultAclOnFolder) {
        ASSERT_TRUE(run("setfacl -d -m u:" + std::to_string(kColleague) + ":rwx " + folder));
    }
    const struct stat before = statOf(file);
    const auto attributesBefore = attributes(file);
    const std::string colleagueBefore = asUser(kColleague, kColleague, {kSharedGroup}, [&] {
                                            return tryToWrite(file);
                                        }).value_or("?");

    // The operator belongs to the file's group, so it may hand the new file owner and group.
    const auto saved = asUser(kOperator, kOperatorGroup, {kSharedGroup}, [&] {
        const platform::FileError error = platform::replaceFile(file, "new\r\n");
        return error ? platform::fileErrorReason(error) : std::string("saved");
    });
    if (!saved) GTEST_SKIP() << "cannot become user " << kOperator;
    EXPECT_EQ(*saved, "saved");

    EXPECT_EQ(fileContents(file), "new\r\n");
    const struct stat after = statOf(file);
    EXPECT_EQ(after.st_mode, before.st_mode) << "permission bits";
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(attributes(file), attributesBefore) << "the ACL and the attributes";
    const std::string colleagueAfter = asUser(kColleague, kColleague, {kSharedGroup}, [&] {
                                           return tryToWrite(file);
                                       }).value_or("?");
    EXPECT_EQ(colleagueAfter, c.colleagueMayWrite);
    EXPECT_EQ(colleagueAfter, colleagueBefore);
    EXPECT_EQ(fs::directory_iterator(folder)->path().filename(), "receipt.txt")
        << "no temporary file left";
    EXPECT_EQ(after.st_ino != before.st_ino, c.replaced) << "replaced, or written in place";
}

INSTANTIATE_TEST_SUITE_P(
    Files, FileWritesAcl,
    ::testing::Values(
        AclCase{"groupReadOnlyUnderAWiderMask", "setfacl -m g::r--,m::rw- %s", false,
                "Permission denied", true},
        AclCase{"namedColleagueMayWrite", "setfacl -m u:4343:rw- %s", false, "ok", true},
        AclCase{"namedColleagueMayOnlyRead", "setfacl -m u:4343:r--,g::r--,m::rw- %s", false,
                "Permission denied", true},
        AclCase{"userAttribute", "setfattr -n user.checked-by -v operator %s", false,
                "Permission denied", true},
        AclCase{"noAclWhereTheFolderHandsOneOut", "true %s", true, "Permission denied", true},
        AclCase{"attributeTheOperatorMayNotSet", "setfattr -n security.tarvel-kept -v yes %s",
                false, "Permission denied", false}),
    [](const auto &info) { return std::string(info.param.name); });

// A file with a second name: the usual save writes it in place, so both names see the new
// text; a save for a collector's folder renames a new file over the one name instead, so a
// reader never sees the file half-written, and the other name keeps the old text.
TEST_F(FileWrites, AHardLinkedFileIsWrittenInPlaceUnlessTheSaveMustBeWhole) {
    const struct {
        platform::ReplaceWay way;
        bool inPlace;
    } cases[] = {{platform::ReplaceWay::KeepTheFile, true},
                 {platform::ReplaceWay::WholeOrNothing, false}};
    for (const auto &c : cases) {
        const std::string file = path("metrics.prom");
        const std::string other = path("other-name");
        fs::remove(file);
        fs::remove(other);
        put(file, "old\n");
        ASSERT_EQ(::link(file.c_str(), other.c_str()), 0);
        const ino_t before = statOf(file).st_ino;
        EXPECT_FALSE(platform::replaceFile(file, "new\n", c.way));
        EXPECT_EQ(fileContents(file), "new\n");
        EXPECT_EQ(statOf(file).st_ino == before, c.inPlace);
        EXPECT_EQ(fileContents(other), c.inPlace ? "new\n" : "old\n");
        std::set<std::string> names;
        for (const auto &entry : fs::directory_iterator(dir_))
            names.insert(entry.path().filename().string());
        EXPECT_EQ(names, (std::set<std::string>{"metrics.prom", "other-name"}))
            << "no temporary file left";
    }
}

// ---- Files in shared folders -----------------------------------------------------------------

// How a file is written: the trace appends, the saves (log, sample file, settings) replace it,
// and the metrics file of --output is replaced whole or not at all.
enum class Writer { Trace, Save, SaveWhole };

std::string writerName(Writer writer) {
    switch (writer) {
    case Writer::Trace:
        return "trace";
    case Writer::Save:
        return "save";
    case Writer::SaveWhole:
        return "saveWhole";
    }
    return "?";
}

// "written", or the reason the writer refused.
std::string writeAs(Writer writer, const std::string &file) {
    if (writer == Writer::Trace) {
        TraceFile trace(file);
        if (!trace.isOpen()) return trace.error();
        trace.writeText("operator's line");
        return "written";
    }
    const platform::FileError error =
        platform::replaceFile(file, "operator's text\n",
                              writer == Writer::Save ? platform::ReplaceWay::KeepTheFile
                                                     : platform::ReplaceWay::WholeOrNothing);
    return error ? file + ": " + platform::fileErrorReason(error) : "written";
}

struct SharedFileCase {
    const char *name;
    mode_t folderMode;   // 01777: a shared folder such as /tmp
    uid_t fileOwner;     // the file the operator finds there
    bool secondName;     // the file has another name elsewhere (a hard link)
    const char *refusal; // the words of the refusal; nullptr: the file is written
};

void PrintTo(const SharedFileCase &c, std::ostream *out) {
    *out << c.name;
}

class SharedFolderFiles : public FileWrites,
                          public ::testing::WithParamInterface<SharedFileCase> {};

// A colleague puts a file where the operator will save (a trace in /tmp, a saved log): the
// operator's text must not land in it, nor below the colleague's lines. The folder belongs to
// root, as /tmp does; the operator is another user still.
TEST_P(SharedFolderFiles, AnotherUsersFileIsNeverWrittenIntoByAnyWriter) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to play the operator and a colleague";
    const SharedFileCase &c = GetParam();
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    const std::string folder = path("shared");
    const std::string elsewhere = path("elsewhere");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
    ASSERT_EQ(::mkdir(elsewhere.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(elsewhere.c_str(), 0777), 0);
    // protected_regular makes the kernel refuse some of these itself, in its own words.
    const bool kernelRefuses = fileContents("/proc/sys/fs/protected_regular") != "0\n";
    for (const Writer writer : {Writer::Trace, Writer::Save, Writer::SaveWhole}) {
        SCOPED_TRACE(writerName(writer));
        const std::string file = folder + "/receipt.log";
        const std::string other = elsewhere + "/kept.log";
        fs::remove(file);
        fs::remove(other);
        put(file, "colleague's line\n");
        ASSERT_EQ(::chown(file.c_str(), c.fileOwner, c.fileOwner), 0);
        ASSERT_EQ(::chmod(file.c_str(), 0666), 0); // anyone may write it: only the rule stops it
        if (c.secondName) {
            ASSERT_EQ(::link(file.c_str(), other.c_str()), 0);
        }

        const auto result =
            asUser(kOperator, kOperatorGroup, {}, [&] { return writeAs(writer, file); });
        if (!result) GTEST_SKIP() << "cannot become user " << kOperator;
        if (!c.refusal && writer == Writer::SaveWhole && (c.folderMode & S_ISVTX) &&
            c.fileOwner != kOperator) {
            // Never written in place, and the sticky bit keeps the rename from replacing a file
            // that is not the operator's: the kernel refuses, the file stays as it was.
            EXPECT_EQ(*result, file + ": " + operatorWords(EPERM));
            EXPECT_EQ(fileContents(file), "colleague's line\n");
            continue;
        }
        if (!c.refusal) {
            EXPECT_EQ(*result, "written");
            EXPECT_NE(fileContents(file), "colleague's line\n");
            continue;
        }
        EXPECT_NE(*result, "written");
        if (!kernelRefuses) {
            EXPECT_NE(result->find(c.refusal), std::string::npos) << *result;
        }
        EXPECT_EQ(fileContents(file), "colleague's line\n") << "the colleague's file untouched";
        EXPECT_EQ(statOf(file).st_uid, c.fileOwner);
        std::set<std::string> names;
        for (const auto &entry : fs::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        EXPECT_EQ(names, std::set<std::string>{"receipt.log"}) << "no temporary file left";
    }
}

// The metrics timer's folder holds a file another user left (root wrote it by hand, or an
// earlier run under another user): the check must still replace it, whole, by a rename, since
// it never writes into it; a save that would write into it (KeepTheFile) is still refused.
TEST_F(FileWrites, AWholeSaveReplacesAnotherUsersFileInTheSaversOwnFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to play the operator and a colleague";
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    const std::string folder = path("textfile");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(::chown(folder.c_str(), kOperator, kOperatorGroup), 0);
    const std::string file = folder + "/tarvel.prom";
    for (const Writer writer : {Writer::Save, Writer::SaveWhole}) {
        SCOPED_TRACE(writerName(writer));
        put(file, "root's line\n"); // root's own, 0644: the operator may read, not write
        ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
        const auto result =
            asUser(kOperator, kOperatorGroup, {}, [&] { return writeAs(writer, file); });
        if (!result) GTEST_SKIP() << "cannot become user " << kOperator;
        if (writer == Writer::Save) {
            EXPECT_NE(*result, "written");
            EXPECT_EQ(fileContents(file), "root's line\n");
            continue;
        }
        EXPECT_EQ(*result, "written");
        EXPECT_EQ(fileContents(file), "operator's text\n");
        EXPECT_EQ(statOf(file).st_uid, kOperator);
        std::set<std::string> names;
        for (const auto &entry : fs::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        EXPECT_EQ(names, std::set<std::string>{"tarvel.prom"}) << "no temporary file left";
    }
}

constexpr const char *kForeign = "лежит в общей папке и принадлежит другому пользователю";
constexpr const char *kLinked = "есть и другие имена (жёсткие ссылки)";

INSTANTIATE_TEST_SUITE_P(
    Files, SharedFolderFiles,
    ::testing::Values(
        SharedFileCase{"colleaguesFileInASharedFolder", 01777, kColleague, false, kForeign},
        SharedFileCase{"colleaguesHardLinkInASharedFolder", 01777, kColleague, true, kForeign},
        SharedFileCase{"ownFileWithASecondNameInASharedFolder", 01777, kOperator, true, kLinked},
        SharedFileCase{"colleaguesFileWithASecondNameInAnOpenFolder", 0777, kColleague, true,
                       kLinked},
        SharedFileCase{"ownFileInASharedFolder", 01777, kOperator, false, nullptr},
        SharedFileCase{"folderOwnersFileInASharedFolder", 01777, 0, false, nullptr},
        SharedFileCase{"colleaguesFileInAnOpenFolderWithoutTheStickyBit", 0777, kColleague, false,
                       nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- A save in place on a full disk ---------------------------------------------------------

struct FullDiskCase {
    const char *name;
    bool smallFileSystem; // a tmpfs of a few pages; otherwise a file-size limit
    int expected;         // the save's error
};

void PrintTo(const FullDiskCase &c, std::ostream *out) {
    *out << c.name;
}

class FullDisk : public FileWrites, public ::testing::WithParamInterface<FullDiskCase> {};

// A file with a second name is saved in place. Where the new contents do not fit, the save
// fails before it has cut the old ones: both names still hold them whole.
TEST_P(FullDisk, AnInPlaceSaveThatDoesNotFitLeavesTheOldContentsWhole) {
    const FullDiskCase &c = GetParam();
    const std::string old = std::string(3000, 'o') + "\n";
    const std::string folder = path("small");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string message = inChild([&] {
        std::string message;
        if (c.smallFileSystem && ::unshare(CLONE_NEWNS) != 0) {
            message = "skip: no mount namespace of its own: " + reason(errno);
        } else if (c.smallFileSystem &&
                   (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                    ::mount("tarvel-test", folder.c_str(), "tmpfs", 0, "size=16k,mode=0700") !=
                        0)) {
            message = "skip: cannot mount a small tmpfs: " + reason(errno);
        } else {
            const std::string file = folder + "/sample.txt";
            const std::string other = folder + "/sample-copy.txt";
            put(file, old);
            [[maybe_unused]] const int linked = ::link(file.c_str(), other.c_str());
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 8000;
            if (!c.smallFileSystem) ::setrlimit(RLIMIT_FSIZE, &limit);
            const platform::FileError error =
                platform::replaceFile(file, std::string(40000, 'n') + "\n");
            message =
                std::string(error.kind == platform::FileError::Kind::System        ? "system "
                            : error.kind == platform::FileError::Kind::LostInPlace ? "lost "
                                                                                   : "other ") +
                std::to_string(error.code.value()) + "|" +
                (fileContents(file) == old ? "whole" : "cut") + "|" +
                (fileContents(other) == old ? "whole" : "cut") + "|" +
                std::to_string(statOf(file).st_size);
        }
        return message;
    });
    if (message.rfind("skip: ", 0) == 0) GTEST_SKIP() << message.substr(6);
    EXPECT_EQ(message, "system " + std::to_string(c.expected) + "|whole|whole|" +
                           std::to_string(old.size()));
}

INSTANTIATE_TEST_SUITE_P(Files, FullDisk,
                         ::testing::Values(FullDiskCase{"fileSizeLimit", false, EFBIG},
                                           FullDiskCase{"fullFileSystem", true, ENOSPC}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- The trace file ------------------------------------------------------------------------

// Opens a trace file on another thread, so a trace that waited on a pipe fails the test
// instead of hanging it.
std::unique_ptr<TraceFile> openWithoutWaiting(const std::string &file) {
    auto opening =
        std::async(std::launch::async, [file] { return std::make_unique<TraceFile>(file); });
    if (opening.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "opening " << file << " hangs";
        std::_Exit(1);
    }
    return opening.get();
}

std::vector<std::string> lines(const std::string &file) {
    std::ifstream in(file);
    std::vector<std::string> all;
    for (std::string line; std::getline(in, line);)
        all.push_back(line);
    return all;
}

TEST_F(FileWrites, TraceTakesOnlyARegularFileAndNeverWaitsOnAPipe) {
    const std::string fifo = path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(path("folder").c_str(), 0700), 0);
    const struct {
        std::string file;
        std::string why;
    } refusals[] = {
        {fifo, "это канал, а не обычный файл."},
        {"/dev/full", "это устройство, а не обычный файл."},
        {"/dev/null", "это устройство, а не обычный файл."},
        {path("folder"), "это папка, а не файл."},
        {path("missing/trace.log"), operatorWords(ENOENT)},
    };
    for (const auto &refused : refusals) {
        SCOPED_TRACE(refused.file);
        const auto trace = openWithoutWaiting(refused.file);
        EXPECT_FALSE(trace->isOpen());
        EXPECT_EQ(trace->error(), refused.file + ": " + refused.why);
        trace->writeText("nothing"); // harmless
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST_F(FileWrites, TraceDoesNotFollowAStrangersLinkInASharedFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the link another owner";
    const std::string shared = path("shared");
    ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const std::string precious = path("precious");
    put(precious, "precious");
    const std::string link = shared + "/trace.log";
    ASSERT_EQ(::symlink(precious.c_str(), link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), kColleague, kColleague), 0);

    TraceFile trace(link);
    EXPECT_FALSE(trace.isOpen());
    EXPECT_NE(trace.error().find("принадлежит другому пользователю"), std::string::npos)
        << trace.error();
    EXPECT_EQ(fileContents(precious), "precious");

    // The operator's own link in the same folder is followed.
    ASSERT_EQ(::lchown(link.c_str(), 0, 0), 0);
    TraceFile own(link);
    EXPECT_TRUE(own.isOpen()) << own.error();
    own.writeText("line");
    EXPECT_EQ(fileContents(precious), "preciousline\n");
}

TEST_F(FileWrites, NewTraceIsItsOwnersAloneAndAnOldOneKeepsItsBits) {
    const mode_t saved = ::umask(0);
    {
        TraceFile trace(path("new.log"));
        EXPECT_TRUE(trace.isOpen()) << trace.error();
    }
    put(path("old.log"), "earlier\n");
    ASSERT_EQ(::chmod(path("old.log").c_str(), 0640), 0);
    {
        TraceFile trace(path("old.log"));
        trace.writeText("later");
    }
    ::umask(saved);
    EXPECT_EQ(statOf(path("new.log")).st_mode & 07777, 0600u);
    EXPECT_EQ(statOf(path("old.log")).st_mode & 07777, 0640u);
    EXPECT_EQ(fileContents(path("old.log")), "earlier\nlater\n");
}

TEST_F(FileWrites, TraceShowsControlCharactersEscapedAndNamesItsProcess) {
    const std::string file = path("trace.log");
    {
        TraceFile trace(file);
        trace.writeText(traceHeader("tarvel-cli 1.0.0", "16.12.2026 10:00:00"));
        trace.writeText("порт открыт: COM1\n     0 мс  →  forged\x1b[2J, 9600");
    }
    EXPECT_EQ(lines(file),
              (std::vector<std::string>{
                  "tarvel-cli 1.0.0 — журнал обмена, начат 16.12.2026 10:00:00, процесс " +
                      std::to_string(::getpid()),
                  "порт открыт: COM1\\n     0 мс  →  forged\\x1b[2J, 9600"}));
}

// Writes numbered lines until the trace fails; returns how often the failure was told.
int writeUntilFull(TraceFile &trace, std::string &told) {
    int reports = 0;
    trace.onWriteFailure([&](const std::string &why) {
        ++reports;
        told = why;
    });
    for (int i = 0; i < 2000; ++i)
        trace.writeText("line " + std::to_string(i) + " " + std::string(40, 'x') + " ёж");
    return reports;
}

// Every line whole: what a failed write cut off was taken back.
void expectWholeLines(const std::string &file) {
    const std::string text = fileContents(file);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    for (const std::string &line : lines(file))
        EXPECT_TRUE(line.size() > 4 && line.substr(line.size() - 4) == "ёж") << line;
}

TEST_F(FileWrites, FirstFailedTraceWriteIsToldOnceAndEndsTheTrace) {
    const std::string file = path("trace.log");
    TraceFile trace(file);
    ASSERT_TRUE(trace.isOpen()) << trace.error();
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 1000;
    if (::setrlimit(RLIMIT_FSIZE, &small) != 0) GTEST_SKIP() << "cannot lower the file-size limit";
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    std::string told;
    const int reports = writeUntilFull(trace, told);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(trace.failed());
    EXPECT_EQ(told, file + ": " + operatorWords(EFBIG));
    expectWholeLines(file);
    EXPECT_LE(fileContents(file).size(), 1000u);
}

TEST_F(FileWrites, ATraceOnAFullFileSystemIsToldOnce) {
    // A tmpfs of a few pages, mounted in a mount namespace of a child's own.
    const std::string mountPoint = path("small");
    ASSERT_EQ(::mkdir(mountPoint.c_str(), 0700), 0);
    const std::string message = inChild([&] {
        std::string message;
        if (::unshare(CLONE_NEWNS) != 0) {
            message = "skip: no mount namespace of its own: " + reason(errno);
        } else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                   ::mount("tarvel-test", mountPoint.c_str(), "tmpfs", 0, "size=16k") != 0) {
            message = "skip: cannot mount a small tmpfs: " + reason(errno);
        } else {
            const std::string file = mountPoint + "/trace.log";
            TraceFile trace(file);
            std::string told;
            const int reports = writeUntilFull(trace, told);
            const std::string text = fileContents(file);
            bool whole = !text.empty() && text.back() == '\n';
            for (const std::string &line : lines(file))
                whole = whole && line.size() > 4 && line.substr(line.size() - 4) == "ёж";
            message = std::to_string(reports) + "|" + (whole ? "whole" : "torn") + "|" + told;
        }
        return message;
    });
    if (message.rfind("skip: ", 0) == 0) GTEST_SKIP() << message.substr(6);
    EXPECT_EQ(message, "1|whole|" + mountPoint + "/trace.log: " + operatorWords(ENOSPC));
}

TEST_F(FileWrites, TwoRunsAppendingToOneTraceNeverTearALine) {
    const std::string file = path("trace.log");
    constexpr int kLines = 300;
    const std::string body(6000, 'y'); // longer than stdio's buffer, and a pipe's atomic write
    std::vector<pid_t> runs;
    for (const char tag : {'A', 'B'}) {
        const pid_t child = ::fork();
        if (child == 0) {
            TraceFile trace(file);
            trace.writeText(traceHeader(std::string("run ") + tag, "now"));
            for (int i = 0; i < kLines; ++i)
                trace.writeText(std::string(1, tag) + body + tag);
            ::_exit(trace.isOpen() && !trace.failed() ? 0 : 1);
        }
        runs.push_back(child);
    }
    for (const pid_t run : runs) {
        int status = 0;
        ::waitpid(run, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::map<std::string, int> seen;
    for (const std::string &line : lines(file)) {
        if (line.rfind("run ", 0) == 0) {
            const char tag = line[4];
            const pid_t pid = runs[tag == 'A' ? 0 : 1];
            EXPECT_EQ(line, std::string("run ") + tag + " — журнал обмена, начат now, процесс " +
                                std::to_string(pid));
            ++seen[std::string("header ") + tag];
            continue;
        }
        ASSERT_TRUE(line == 'A' + body + 'A' || line == 'B' + body + 'B')
            << "a torn line of " << line.size() << " bytes";
        ++seen[line.substr(0, 1)];
    }
    EXPECT_EQ(seen, (std::map<std::string, int>{
                        {"A", kLines}, {"B", kLines}, {"header A", 1}, {"header B", 1}}));
}

} // namespace
} // namespace tarvel
