// COM port names as typed: the forms that name COMn, and the Cyrillic look-alikes a Russian
// keyboard layout gives, which get a hint instead of a bare "not found".
#include "link/com_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "link/port_failure_text.h"

namespace tarvel {
namespace {

struct Case {
    std::string typed;
    std::optional<int> number;        // comNumber
    std::optional<std::string> latin; // latinComName
};

TEST(ComName, ReadsTheNumberAndTheLatinFormOfCyrillicLetters) {
    const Case cases[] = {
        {"COM3", 3, std::nullopt},
        {"com10", 10, std::nullopt},
        {"COM10:", 10, std::nullopt}, // as mode.com writes it
        {"COM255", 255, std::nullopt},
        {"COM:", std::nullopt, std::nullopt},
        {"COM3::", std::nullopt, std::nullopt},
        {"COM0", std::nullopt, std::nullopt},
        {"COMX", std::nullopt, std::nullopt},
        {"\xD0\xA1\xD0\x9E\xD0\x9C"
         "3",
         std::nullopt, "COM3"}, // С О М, all three Cyrillic
        {"\xD1\x81\xD0\xBE\xD0\xBC"
         "12:",
         std::nullopt, "COM12"},                    // с о м, lower case
        {"C\xD0\x9EM4", std::nullopt, "COM4"},      // only the О
        {"\xD0\xA1OM", std::nullopt, std::nullopt}, // no number
        {"\xD0\x9A\xD0\x90\xD0\xA1\xD0\xA1\xD0\x90", std::nullopt, std::nullopt}, // КАССА
        {"/dev/ttyS0", std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(comNumber(c.typed), c.number) << c.typed;
        EXPECT_EQ(latinComName(c.typed), c.latin) << c.typed;
    }
}

TEST(ComName, AMissingPortTypedInCyrillicIsToldSo) {
    PortOpenFailure failure;
    failure.kind = PortOpenFailure::Kind::NoSuchPort;
    const std::string cyrillic = "\xD0\xA1\xD0\x9E\xD0\x9C"
                                 "3";
    failure.device = "\\\\.\\" + cyrillic;
    EXPECT_EQ(portFailureText(failure, cyrillic, 9600),
              "Порт «" + cyrillic + "» (\\\\.\\" + cyrillic + ") не найден. В имени «" + cyrillic +
                  "» русские буквы вместо латинских: наберите COM3 в английской раскладке");
    failure.device = "COM7";
    EXPECT_EQ(portFailureText(failure, "COM7", 9600), "Порт «COM7» не найден на этом компьютере");
}

} // namespace
} // namespace tarvel
