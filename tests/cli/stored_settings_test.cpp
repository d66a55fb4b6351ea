// tarvel-cli's reading of the window's settings file: what QSettings writes reads back unchanged,
// the window's keys and defaults, and only a regular file is read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "cli/cli_fixture.h"
#include "cli/stored_settings.h"

namespace tarvel::cli {
namespace {

// Every port text the window may store reads back unchanged: the file is written here by
// QSettings itself, as the window writes it.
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
}

class StoredSettingsFileTest : public tarvel::testing::CliTest {};

TEST_F(StoredSettingsFileTest, OnlyARegularFileIsRead) {
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    const std::string path = (root / "config" / "Print_Tarvel.conf").string();
    EXPECT_EQ(storedSettingsPath(), path);
    writeSettings("[Port]\nprt=COM4\n");
    EXPECT_EQ(loadStoredSettings().port, "COM4");
    // A FIFO in its place would block a reader that waits for a writer.
    std::filesystem::remove(path);
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    const StoredSettings fifo = loadStoredSettings();
    EXPECT_FALSE(fifo.port);
    EXPECT_NE(fifo.problem.find("Print_Tarvel.conf"), std::string::npos) << fifo.problem;
    std::filesystem::remove(path);
    EXPECT_EQ(loadStoredSettings().problem, ""); // no file: the first start
    // A relative folder is no settings folder.
    setenv("XDG_CONFIG_HOME", "config", 1);
    setenv("HOME", root.c_str(), 1);
    EXPECT_EQ(storedSettingsPath(), (root / ".config" / "Print_Tarvel.conf").string());
    unsetenv("XDG_CONFIG_HOME");
}

} // namespace
} // namespace tarvel::cli
