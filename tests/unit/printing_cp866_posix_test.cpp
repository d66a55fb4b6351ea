// The code page 866 table against the C library's own (iconv), over all 256 byte values.
#include <gtest/gtest.h>

#include <iconv.h>

#include <string>

#include "printing/cp866.h"

namespace tarvel {
namespace {

TEST(PrintingCp866, EveryByteAsTheSystemReadsIt) {
    // Naming the byte order keeps iconv from writing a byte order mark, which would take out[0].
    iconv_t converter = iconv_open("UTF-16LE", "CP866");
    // iconv_open reports failure as -1 cast to its handle type, not as null.
    ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1)) << "the C library has no CP866";
    for (int b = 0; b < 256; ++b) {
        char in = static_cast<char>(b);
        char16_t out[2] = {};
        // iconv advances both pointers and lowers both counts, so all four are set afresh for each
        // byte.
        char *from = &in;
        char *to = reinterpret_cast<char *>(out);
        std::size_t fromLeft = 1;
        std::size_t toLeft = sizeof out;
        ASSERT_NE(iconv(converter, &from, &fromLeft, &to, &toLeft), static_cast<std::size_t>(-1))
            << std::hex << b;
        EXPECT_EQ(cp866ToUnicode(std::string(1, in)), std::u16string(1, out[0])) << std::hex << b;
    }
    iconv_close(converter);
}

} // namespace
} // namespace tarvel
