// The settings on Windows: what the window stores in the registry under
// HKEY_CURRENT_USER\Print_Tarvel reads back as stored, Cyrillic included, beside the values it
// keeps; and a missing file is told apart from a refused one by the Win32 code, not an errno.
#include <gtest/gtest.h>

#include <windows.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>

#include "platform/file_io.h"
#include "settings/stored_settings.h"

namespace tarvel {
namespace {

// The test's own key: it runs only where no settings are stored yet, and leaves none behind,
// so the terminal tool's runs that follow find the defaults.
class WindowsStoredSettings : public ::testing::Test {
protected:
    void SetUp() override {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Print_Tarvel", 0, KEY_READ, &key) == ERROR_SUCCESS) {
            RegCloseKey(key);
            GTEST_SKIP() << "HKEY_CURRENT_USER\\Print_Tarvel exists already";
        }
        owned_ = true;
    }
    void TearDown() override {
        if (owned_) RegDeleteTreeW(HKEY_CURRENT_USER, L"Print_Tarvel");
    }
    static void setText(const wchar_t *subkey, const wchar_t *name, const std::wstring &text) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER,
                                  (std::wstring(L"Print_Tarvel\\") + subkey).c_str(), 0, nullptr, 0,
                                  KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    bool owned_ = false;
};

TEST_F(WindowsStoredSettings, WhatTheWindowStoresReadsBackBesideTheRest) {
    settings::ensureSettingsExist();
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Print_Tarvel", 0, KEY_READ, &key), ERROR_SUCCESS)
        << "the first start leaves the key behind";
    RegCloseKey(key);
    settings::StoredSettings read = settings::loadStoredSettings();
    EXPECT_FALSE(read.port);
    EXPECT_EQ(read.password, "30");

    setText(L"Password", L"default", L"1E");
    setText(L"Ports", L"Касса 1", L"COM4");
    setText(L"Net", L"timeout_ms", L"700");
    EXPECT_EQ(settings::storeSettings("Порт №2", "9600"), std::nullopt);
    read = settings::loadStoredSettings();
    EXPECT_EQ(read.port, "Порт №2");
    EXPECT_EQ(read.speed, "9600");
    EXPECT_EQ(read.password, "1E");
    EXPECT_EQ(read.portMapping, (std::map<std::string, std::string>{{"Касса 1", "COM4"}}));
    EXPECT_EQ(read.networkTimeoutMs, 700);
    EXPECT_EQ(read.source, "HKEY_CURRENT_USER\\Print_Tarvel");
}

TEST(WindowsFileError, AMissingFileIsToldByItsWin32Code) {
    const std::filesystem::path missing =
        std::filesystem::temp_directory_path() / L"tarvel-нет-такого" / L"файла.conf";
    const platform::ReadResult read = platform::readRegularFile(missing, 1024);
    ASSERT_TRUE(read.error);
    EXPECT_TRUE(platform::isMissingFile(read.error));
    EXPECT_EQ(read.error.code.category(), std::system_category());
    EXPECT_TRUE(platform::isMissingFile(platform::FileError::win32(ERROR_PATH_NOT_FOUND)));
    EXPECT_TRUE(platform::isMissingFile(platform::FileError::system(ENOENT)));
    EXPECT_FALSE(platform::isMissingFile(platform::FileError::win32(ERROR_ACCESS_DENIED)));
    // ERROR_PATH_NOT_FOUND is 3, and so is errno ESRCH: the same number, two reasons.
    EXPECT_FALSE(platform::isMissingFile(platform::FileError::system(ESRCH)));
    EXPECT_NE(platform::fileErrorReason(platform::FileError::system(ESRCH)),
              platform::fileErrorReason(platform::FileError::win32(ERROR_PATH_NOT_FOUND)));
}

} // namespace
} // namespace tarvel
