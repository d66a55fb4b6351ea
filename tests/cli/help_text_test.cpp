// The help describes the build it comes with: where the settings are, which port names exist,
// how a run is stopped and what that exits with are not the same on Linux and on Windows.
#include "cli/help_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvel::cli {
namespace {

struct HelpCase {
    const char *name;
    HelpPlatform platform;
    std::vector<std::string> present;
    std::vector<std::string> absent;
};

TEST(HelpText, DescribesThePlatformItRunsOn) {
    const HelpCase cases[] = {
        {"Posix",
         HelpPlatform::Posix,
         {"tarvel-cli [параметры]", "$XDG_CONFIG_HOME/Print_Tarvel.conf", "TARVEL_PORT_DIR",
          "SIGTERM", "  128+n ", "--help, -h "},
         {"HKEY_CURRENT_USER", "/?", "tarvel-cli.exe", "COM10"}},
        {"Windows",
         HelpPlatform::Windows,
         {"tarvel-cli.exe [параметры]", "HKEY_CURRENT_USER\\Print_Tarvel", "Port\\prt", "Skor\\skt",
          "Password\\default", "--help, -h, /?", "COM10:", "Ctrl+Break", "  130  остановлено",
          "  78   неверное значение в реестре"},
         {"$XDG_CONFIG_HOME", "TARVEL_PORT_DIR", "SIGTERM", "SIGHUP", "128+n", "группа",
          "файле настроек"}},
    };
    for (const HelpCase &c : cases) {
        const std::string help = helpText(c.platform);
        for (const std::string &text : c.present)
            EXPECT_NE(help.find(text), std::string::npos) << c.name << ": lacks " << text;
        for (const std::string &text : c.absent)
            EXPECT_EQ(help.find(text), std::string::npos) << c.name << ": has " << text;
        // Both keep every exit status scripts rely on, and the encodings' paragraph.
        for (const char *status :
             {"  0 ", "  1 ", "  2 ", "  3 ", "  64 ", "  65 ", "  66 ", "  69 ", "  73 ", "  74 ",
              "  75 ", "  77 ", "  78 ", "  124 ", "--encoding"})
            EXPECT_NE(help.find(status), std::string::npos) << c.name << ": lacks " << status;
    }
}

} // namespace
} // namespace tarvel::cli
