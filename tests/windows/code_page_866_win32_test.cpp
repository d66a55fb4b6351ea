// The code page 866 table against Windows' own, over all 256 byte values.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "printing/cp866.h"

namespace tarvel {
namespace {

TEST(WindowsCodePage866, EveryByteAsWindowsReadsIt) {
    for (int b = 0; b < 256; ++b) {
        const char in = static_cast<char>(b);
        wchar_t out = 0;
        ASSERT_EQ(MultiByteToWideChar(866, 0, &in, 1, &out, 1), 1) << std::hex << b;
        EXPECT_EQ(cp866ToUnicode(std::string(1, in)), std::u16string(1, static_cast<char16_t>(out)))
            << std::hex << b;
    }
}

} // namespace
} // namespace tarvel
