// The window and tarvel-cli read one settings file alike: both go through QSettings, and this
// compares what each front end takes from hand-edited files that a hand-written reader got wrong.
#include "window_fixture.h"

#include "app/settings_store.h"
#include "cli/stored_settings.h"

#include <fstream>

using tarvel::testing::WindowTest;

namespace {

// Writes each case's text to the settings file, loads it once through the terminal tool's reader
// and once through SettingsStore, and expects the same port, speed, password and port mapping from
// both. A case holds no expected values, so the test proves agreement, not that a particular value
// is right. No window is opened; the fixture only supplies the temporary settings folder.
struct HandEdited {
    const char *name;
    std::string text; // the whole file
};

void PrintTo(const HandEdited &c, std::ostream *out) {
    *out << c.name;
}

class SettingsReaders : public WindowTest, public ::testing::WithParamInterface<HandEdited> {};

// An absent value stays absent instead of turning into empty text, so a key that one reader misses
// and the other reads as empty counts as a difference.
std::optional<std::string> utf8(const std::optional<QString> &text) {
    if (!text) return std::nullopt;
    return text->toStdString();
}

TEST_P(SettingsReaders, TheWindowAndTheTerminalToolReadTheSameValues) {
    {
        // The inner block ends the stream's life, which flushes and closes the file before either
        // reader opens it.
        std::filesystem::create_directories(configDir);
        std::ofstream file(settingsFile(), std::ios::binary);
        file << GetParam().text;
    }
    const tarvel::cli::StoredSettings cli = tarvel::cli::loadStoredSettings();
    // Even the case that is no INI file at all has to load without a reported problem.
    EXPECT_EQ(cli.problem, "");
    EXPECT_EQ(cli.port, utf8(SettingsStore::port()));
    EXPECT_EQ(cli.speed, utf8(SettingsStore::speed()));
    EXPECT_EQ(cli.password, SettingsStore::defaultPassword().toStdString());
    EXPECT_EQ(cli.portMapping, SettingsStore::portMapping());
}

// Some literals are split after \xBF because a hex escape takes in every hex digit that follows:
// the C of COM6 or the 4 of 4800 would join it. The last case passes a length because its text
// starts with a zero byte, where a plain literal would end.
INSTANTIATE_TEST_SUITE_P(
    HandEditedFiles, SettingsReaders,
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

} // namespace
