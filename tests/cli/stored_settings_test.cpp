// The one reader of the per-user settings file, which the window and tarvel-cli both use: what
// QSettings writes reads back unchanged, hand-edited files read as QSettings itself reads them,
// the keys and defaults, the one rule for [Net] timeout_ms, only a regular file is read, and a
// store keeps the rest of the file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "cli/cli_fixture.h"
#include "settings/settings_ini.h"
#include "settings/stored_settings.h"

namespace tarvel::settings {
namespace {

// Every port text the window may store reads back unchanged: the file is written here by
// QSettings itself, as the window wrote it before it shared this reader.
TEST(StoredSettingsTest, WhatQSettingsWritesReadsBackUnchanged) {
    for (const std::string value :
         {"COM7", "", "COM1,2", " 9600 ", "@Variant(x)", "a=b;c", "\"q\"\\", "Порт №1",
          "tab\there\nnl\x01"
          "1x",
          "\xF0\x9F\x98\x80 end ", "/dev/serial/by-id/usb-FTDI_x,y"}) {
        const QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("Print_Tarvel.conf"));
        {
            QSettings written(path, QSettings::IniFormat);
            written.setValue(QStringLiteral("Port/prt"), QString::fromStdString(value));
            // Key names are encoded too: a name of the operator's own with blanks and Cyrillic.
            written.setValue(QStringLiteral("Ports/Порт 1=a"), QString::fromStdString(value));
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const StoredSettings settings = settingsFromIni(bytes.toStdString());
        EXPECT_EQ(settings.port, value) << bytes.toStdString();
        EXPECT_EQ(settings.portMapping, (std::map<std::string, std::string>{{"Порт 1=a", value}}))
            << bytes.toStdString();
        // And what the store writes over that file reads back the same way.
        const std::optional<std::string> stored =
            iniWithPortAndSpeed(bytes.toStdString(), value, value);
        ASSERT_TRUE(stored);
        EXPECT_EQ(settingsFromIni(*stored).speed, value) << *stored;
        EXPECT_EQ(settingsFromIni(*stored).portMapping, settings.portMapping) << *stored;
    }
}

TEST(StoredSettingsTest, TheWindowsKeysAndTheFactoryPassword) {
    StoredSettings settings = settingsFromIni(
        "[Port]\nprt=/dev/ttyUSB3\n[Skor]\nskt=abc\n[Ports]\nCOM3=/dev/serial/by-id/usb-x\n");
    EXPECT_EQ(settings.port, "/dev/ttyUSB3");
    EXPECT_EQ(settings.speed, "abc");
    EXPECT_EQ(settings.password, "30");
    EXPECT_EQ(settings.portMapping,
              (std::map<std::string, std::string>{{"COM3", "/dev/serial/by-id/usb-x"}}));
    settings = settingsFromIni("");
    EXPECT_FALSE(settings.port);
    EXPECT_FALSE(settings.speed);
    EXPECT_EQ(settings.networkTimeoutMs, 0);
}

// [Net] timeout_ms: one rule for both front ends, whole decimal milliseconds from 1 to 60000.
TEST(StoredSettingsTest, TheNetworkTimeOutIsWholeMillisecondsFromOneToAMinute) {
    const struct {
        const char *text;
        int ms;
    } cases[] = {
        {"500", 500}, {"1", 1},    {"60000", 60000}, {"00500", 500},      {"0", 0},  {"60001", 0},
        {"99999", 0}, {"", 0},     {"-5", 0},        {"+5", 0},           {" 5", 0}, {"5 ", 0},
        {"5ms", 0},   {"0x10", 0}, {"1e3", 0},       {"999999999999", 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(networkTimeoutFromText(c.text), c.ms) << '"' << c.text << '"';
        EXPECT_EQ(
            settingsFromIni(std::string("[Net]\ntimeout_ms=\"") + c.text + "\"\n").networkTimeoutMs,
            c.ms)
            << '"' << c.text << '"';
    }
}

// Files edited by hand, which a hand-written reader got wrong: the shared reader takes from
// them what QSettings reads from the file itself.
struct HandEdited {
    const char *name;
    std::string text; // the whole file
};

void PrintTo(const HandEdited &c, std::ostream *out) {
    *out << c.name;
}

class HandEditedFile : public tarvel::testing::CliTest,
                       public ::testing::WithParamInterface<HandEdited> {};

std::optional<std::string> qsettingsText(const QSettings &file, const char *key) {
    if (!file.contains(QString::fromLatin1(key))) return std::nullopt;
    return file.value(QString::fromLatin1(key)).toString().toStdString();
}

TEST_P(HandEditedFile, ReadsAsQSettingsReadsIt) {
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    writeSettings(GetParam().text);
    const StoredSettings read = loadStoredSettings();
    EXPECT_EQ(read.problem, "");

    QSettings file(QString::fromStdString(storedSettingsPath()), QSettings::IniFormat);
    EXPECT_EQ(read.port, qsettingsText(file, "Port/prt"));
    EXPECT_EQ(read.speed, qsettingsText(file, "Skor/skt"));
    EXPECT_EQ(read.password, qsettingsText(file, "Password/default").value_or("30"));
    std::map<std::string, std::string> mapping;
    file.beginGroup(QStringLiteral("Ports"));
    for (const QString &name : file.childKeys())
        mapping[name.toStdString()] = file.value(name).toString().toStdString();
    EXPECT_EQ(read.portMapping, mapping);
    unsetenv("XDG_CONFIG_HOME");
}

INSTANTIATE_TEST_SUITE_P(
    Files, HandEditedFile,
    ::testing::Values(
        HandEdited{"Plain", "[Port]\nprt=COM3\n[Skor]\nskt=9600\n[Password]\ndefault=1E\n"},
        HandEdited{"ByteArrayOfCyrillic",
                   "[Port]\nprt=@ByteArray(Ж)\n[Skor]\nskt=@ByteArray(4800)\n"},
        HandEdited{"FormFeedBeforeASection", "\f[Port]\nprt=COM4\n\f[Skor]\nskt=2400\n"},
        HandEdited{"GroupKeyUnderGeneral", "[General]\nPort/prt=COM5\nSkor%2Fskt=19200\n"},
        HandEdited{"VariantValues",
                   "[Port]\nprt=\"@Variant(\\0\\0\\0\\n\\0\\0\\0\\0\\b\\0\\x43\\0O\\0M\\0\\x35)\"\n"
                   "[Skor]\nskt=@Variant(garbage)\n[Password]\ndefault=@Invalid()\n"},
        HandEdited{"ByteOrderMarkAtAValuesStart", "\xEF\xBB\xBF[Port]\nprt=\xEF\xBB\xBF"
                                                  "COM6\n[Skor]\nskt=\"\xEF\xBB\xBF"
                                                  "4800\"\n"},
        HandEdited{"QuotesEscapesAndComments",
                   "; a comment\r\n[Port]\r\n  prt = \"COM1,2\"   ; the port\r\n"
                   "[Skor]\nskt=tab\\there\\x1\\x31x\nskt=\"a=b;c\"\n[Password]\ndefault=a\\\nb\n"},
        HandEdited{"ListsAndBlanks", "[Port]\nprt=a,b\n[Skor]\nskt=\" 9600 \"\n"},
        HandEdited{"EncodedPortNames",
                   "[Ports]\na%20b%3Dc=x\n%U041F%U043E%U0440%U0442%201=/dev/ttyS0\n"
                   "COM3=\"/dev/serial/by-id/usb-FTDI_x,y\"\nsub/key=no\n"},
        HandEdited{"NotAnIniFile", std::string("\0\1\2[\xFF]=\n==\n[", 11)}),
    [](const auto &info) { return std::string(info.param.name); });

class StoredSettingsFileTest : public tarvel::testing::CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("XDG_CONFIG_HOME");
        CliTest::TearDown();
    }
    std::filesystem::path file() const { return root / "config" / "Print_Tarvel.conf"; }
};

TEST_F(StoredSettingsFileTest, OnlyARegularFileIsRead) {
    const std::string path = file().string();
    EXPECT_EQ(storedSettingsPath(), path);
    writeSettings("[Port]\nprt=COM4\n");
    EXPECT_EQ(loadStoredSettings().port, "COM4");
    EXPECT_EQ(loadStoredSettings().source, path);
    // A FIFO in its place would block a reader that waits for a writer.
    std::filesystem::remove(path);
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    const StoredSettings fifo = loadStoredSettings();
    EXPECT_FALSE(fifo.port);
    EXPECT_EQ(fifo.problem, "это канал, а не обычный файл.");
    std::filesystem::remove(path);
    EXPECT_EQ(loadStoredSettings().problem, ""); // no file: the first start
    // A file far too big for settings is no settings file, and says so.
    std::ofstream(path) << std::string(1024 * 1024 + 1, ';');
    EXPECT_EQ(loadStoredSettings().problem, "файл больше 1 МиБ, это не файл настроек.");
    // A relative folder is no settings folder.
    setenv("XDG_CONFIG_HOME", "config", 1);
    setenv("HOME", root.c_str(), 1);
    EXPECT_EQ(storedSettingsPath(), (root / ".config" / "Print_Tarvel.conf").string());
}

TEST_F(StoredSettingsFileTest, TheStoreKeepsTheRestOfTheFile) {
    writeSettings("; the operator's note\n[Password]\ndefault=1E\n[Ports]\nCOM3=/dev/ttyUSB0\n"
                  "[Net]\ntimeout_ms=700\n[Port]\nprt=COM2\n");
    EXPECT_EQ(storeSettings("COM5", "Скорость 9600"), std::nullopt);
    const StoredSettings read = loadStoredSettings();
    EXPECT_EQ(read.port, "COM5");
    EXPECT_EQ(read.speed, "Скорость 9600");
    EXPECT_EQ(read.password, "1E");
    EXPECT_EQ(read.portMapping, (std::map<std::string, std::string>{{"COM3", "/dev/ttyUSB0"}}));
    EXPECT_EQ(read.networkTimeoutMs, 700);
}

TEST_F(StoredSettingsFileTest, TheFirstStartLeavesAnEmptyFileAndAFolderForIt) {
    std::filesystem::remove_all(root / "config");
    ensureSettingsExist();
    ASSERT_TRUE(std::filesystem::is_regular_file(file()));
    EXPECT_EQ(std::filesystem::file_size(file()), 0u);
    // Whatever stands at the name later is left alone: here a link to nowhere.
    std::filesystem::remove(file());
    std::filesystem::create_symlink(root / "nowhere", file());
    ensureSettingsExist();
    EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(file())));
    EXPECT_FALSE(std::filesystem::exists(root / "nowhere"));
}

TEST_F(StoredSettingsFileTest, AFileThatCannotBeReadIsNotReplaced) {
    ASSERT_EQ(mkfifo(file().c_str(), 0600), 0);
    const std::optional<std::string> refusal = storeSettings("COM1", "115200");
    EXPECT_EQ(refusal, "Не удалось сохранить настройки в файл «" + file().string() +
                           "».\nэто канал, а не обычный файл.");
    EXPECT_EQ(std::filesystem::status(file()).type(), std::filesystem::file_type::fifo);
}

} // namespace
} // namespace tarvel::settings
