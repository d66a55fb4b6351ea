// The window's settings file read without Qt: every text QSettings writes reads back unchanged.
// The file texts below are what QSettings (Qt 6) writes for the values beside them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "cli/qsettings_ini.h"
#include "cli/stored_settings.h"
#include "cli/cli_fixture.h"

namespace tarvel::cli {
namespace {

struct Written {
    std::string line;  // as QSettings writes it under [A]
    std::string value; // what it stored
};

TEST(QSettingsIniTest, ValuesWrittenByQSettingsReadBackUnchanged) {
    for (const Written &c : {
             Written{"v=COM7", "COM7"},
             Written{"v=", ""},
             Written{"v=\"COM1,2\"", "COM1,2"},
             Written{"v=\" 9600 \"", " 9600 "},
             Written{"v=@@Variant(x)", "@Variant(x)"},
             Written{"v=\"a=b;c\"", "a=b;c"},
             Written{"v=\\\"q\\\"\\\\", "\"q\"\\"},
             Written{"v=Порт №1", "Порт №1"},
             Written{"v=tab\\there\\nnl\\x1\\x31x", "tab\there\nnl\x01" "1x"},
             Written{"v=\"\xF0\x9F\x98\x80 end \"", "\xF0\x9F\x98\x80 end "},
             Written{"v=\"/dev/serial/by-id/usb-FTDI_x,y\"", "/dev/serial/by-id/usb-FTDI_x,y"},
         }) {
        const auto values = parseQSettingsIni("[A]\n" + c.line + "\n");
        ASSERT_EQ(values.count("A/v"), 1u) << c.line;
        EXPECT_EQ(values.at("A/v"), c.value) << c.line;
    }
}

TEST(QSettingsIniTest, HandWrittenFilesReadAsQSettingsReadsThem) {
    const auto values = parseQSettingsIni(
        "\xEF\xBB\xBF; a comment\r\n"
        "[General]\r\ntop=1\r\n"
        "[Port]\r\n  prt = COM3   ; the port\r\n"
        "[Skor]\nskt=4800\nskt=9600\n"                 // the later key wins
        "[Ports]\na%20b%3Dc=x\n%U041F%U043E%U0440%U0442%201=/dev/ttyS0\n"
        "[B]\nlist=a,b\nbytes=@ByteArray(xyz)\nnone=@Invalid()\nquoted=\"x\" \ncont=a\\\nb\n");
    EXPECT_EQ(values.at("top"), "1");
    EXPECT_EQ(values.at("Port/prt"), "COM3");
    EXPECT_EQ(values.at("Skor/skt"), "9600");
    EXPECT_EQ(values.at("Ports/a b=c"), "x");
    EXPECT_EQ(values.at("Ports/Порт 1"), "/dev/ttyS0");
    EXPECT_EQ(values.at("B/list"), ""); // a list of two is no text
    EXPECT_EQ(values.at("B/bytes"), "xyz");
    EXPECT_EQ(values.at("B/none"), "");
    EXPECT_EQ(values.at("B/quoted"), "x");
    EXPECT_EQ(values.at("B/cont"), "ab");
}

TEST(StoredSettingsTest, TheWindowsKeysAndTheFactoryPassword) {
    StoredSettings settings = settingsFromIni(
        "[Port]\nprt=/dev/ttyUSB3\n[Skor]\nskt=abc\n[Ports]\nCOM3=/dev/serial/by-id/usb-x\n");
    EXPECT_EQ(settings.port, "/dev/ttyUSB3");
    EXPECT_EQ(settings.speed, "abc");
    EXPECT_EQ(settings.password, "30");
    EXPECT_EQ(settings.portMapping, (std::map<std::string, std::string>{{"COM3", "/dev/serial/by-id/usb-x"}}));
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
