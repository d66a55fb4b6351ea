// The sample file on Windows: a Cyrillic file name, Windows-1251 bytes and CR LF written, any
// line break read, a save that replaces the old file whole, folders and devices refused.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "printing/sample_file.h"

namespace tarvel {
namespace {

namespace fs = std::filesystem;

// The process id in the folder's name keeps two runs at the same time apart, and its Cyrillic part
// puts non-ASCII letters into each path tested here.
class WindowsSampleFile : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  (L"tarvel-образцы-" + std::to_wstring(GetCurrentProcessId()));
        fs::create_directories(folder_);
    }
    void TearDown() override {
        // With an error code remove_all does not throw, so a file that can't be deleted does not
        // fail a test that passed.
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    static std::string bytesOf(const fs::path &file) {
        // Binary mode, since text mode would turn CR LF into LF and hide what was written.
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path folder_;
};

// "Чек" in Windows-1251.
const std::string kCheck = "\xD7\xE5\xEA";

TEST_F(WindowsSampleFile, ACyrillicNameSavesAndOpens) {
    const fs::path file = folder_ / L"Образец чека.txt";
    ASSERT_TRUE(writeSampleFile(file, kCheck + "\n!ИТОГ\n").ok);
    EXPECT_EQ(bytesOf(file), kCheck + "\r\n!ИТОГ\r\n");
    const SampleFileResult read = readSampleFile(file);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.text, kCheck + "\n!ИТОГ\n");
}

TEST_F(WindowsSampleFile, ASaveReplacesTheOldFileWholeAndLeavesNothingBeside) {
    const fs::path file = folder_ / L"чек.txt";
    { std::ofstream(file, std::ios::binary) << std::string(5000, 'x'); }
    // The lone CR and the CR LF each become one CR LF, and no break is added after "c": 7 bytes.
    // If the 5000 old bytes were only written over from the start, their tail would show here.
    ASSERT_TRUE(writeSampleFile(file, "a\rb\r\nc").ok);
    EXPECT_EQ(bytesOf(file), "a\r\nb\r\nc");
    // One entry in the folder: the save left no second file next to the target.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

TEST_F(WindowsSampleFile, FoldersDevicesAndReadOnlyFilesAreRefused) {
    EXPECT_FALSE(readSampleFile(folder_).ok);
    EXPECT_FALSE(writeSampleFile(folder_, "x").ok);
    // A device name stays reserved inside a folder and with an extension, hence "con.txt".
    for (const wchar_t *device : {L"NUL", L"COM1", L"con.txt"}) {
        const SampleFileResult read = readSampleFile(folder_ / device);
        EXPECT_FALSE(read.ok) << fs::path(device).string();
        EXPECT_FALSE(read.error.empty());
    }
    const fs::path locked = folder_ / L"только-чтение.txt";
    { std::ofstream(locked, std::ios::binary) << "old"; }
    SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(writeSampleFile(locked, "new").ok);
    // DeleteFileW refuses a read-only file, so the attribute goes before TearDown clears the
    // folder.
    SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(bytesOf(locked), "old");
}

TEST_F(WindowsSampleFile, AMissingFileSaysWhichAndWhy) {
    const SampleFileResult read = readSampleFile(folder_ / L"нет.txt");
    EXPECT_FALSE(read.ok);
    EXPECT_NE(read.error.find("нет.txt"), std::string::npos) << read.error;
}

} // namespace
} // namespace tarvel
