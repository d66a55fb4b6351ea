// The tool's words for Winsock's codes: each row names the code that winsock2.h gives it.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <ws2tcpip.h>

#include <string>

#include "link/winsock_error_text.h"

namespace tarvel {
namespace {

struct Code {
    int value;
    const char *name;
};

TEST(WinsockErrorText, NamesEachCodeAsWinsockDoes) {
    const Code codes[] = {
        {WSAEACCES, "WSAEACCES"},
        {WSAEADDRNOTAVAIL, "WSAEADDRNOTAVAIL"},
        {WSAENETDOWN, "WSAENETDOWN"},
        {WSAENETUNREACH, "WSAENETUNREACH"},
        {WSAECONNABORTED, "WSAECONNABORTED"},
        {WSAECONNRESET, "WSAECONNRESET"},
        {WSAETIMEDOUT, "WSAETIMEDOUT"},
        {WSAECONNREFUSED, "WSAECONNREFUSED"},
        {WSAEHOSTUNREACH, "WSAEHOSTUNREACH"},
        {WSANOTINITIALISED, "WSANOTINITIALISED"},
        {WSAHOST_NOT_FOUND, "WSAHOST_NOT_FOUND"},
        {WSATRY_AGAIN, "WSATRY_AGAIN"},
        {WSANO_RECOVERY, "WSANO_RECOVERY"},
        {WSANO_DATA, "WSANO_DATA"},
        {EAI_NONAME, "WSAHOST_NOT_FOUND"}, // what GetAddrInfoW gives for an unknown name
    };
    for (const Code &code : codes) {
        const std::string text = winsockErrorText(code.value);
        EXPECT_NE(text.find(std::string("(") + code.name + ", " + std::to_string(code.value) + ")"),
                  std::string::npos)
            << code.name << ": " << text;
        // Russian words before the code.
        EXPECT_GT(text.find(" ("), 0u) << code.name;
        EXPECT_EQ(static_cast<unsigned char>(text[0]) & 0xE0, 0xC0) << code.name << ": " << text;
    }
    EXPECT_EQ(winsockErrorText(0), "");
}

} // namespace
} // namespace tarvel
