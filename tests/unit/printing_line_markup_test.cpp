// The style prefix of a receipt line: only the first character counts, at most it is removed.
#include <gtest/gtest.h>

#include <string>

#include "printing/line_markup.h"
#include "support/case_names.h"

namespace tarvel {
namespace {

// Checks how a receipt line is split into a style and its text, and which frame each style leads
// to. Each table row goes through markupLine, and both parts of the result are compared. The
// second test does no parsing: it hands a style and a text straight to buildLineFrame and expects
// the same bytes as the builder for that style.
struct MarkupCase {
    std::string line;
    LineStyle style;
    std::string text;
};

void PrintTo(const MarkupCase &c, std::ostream *out) {
    *out << ::testing::PrintToString(c.line);
}

class PrintingLineMarkup : public ::testing::TestWithParam<MarkupCase> {};

TEST_P(PrintingLineMarkup, StyleAndText) {
    const MarkupCase &c = GetParam();
    const MarkedLine marked = markupLine(c.line);
    EXPECT_EQ(marked.style, c.style) << c.line;
    EXPECT_EQ(marked.text, c.text) << c.line;
}

// Bold and double lines lose exactly one character, so "!!x" leaves "!x", while a "^" line keeps
// its prefix. The NUL case gives its length, because a plain literal would end at the first zero
// byte.
INSTANTIATE_TEST_SUITE_P(
    Lines, PrintingLineMarkup,
    ::testing::Values(
        MarkupCase{"", LineStyle::Plain, ""}, MarkupCase{"!", LineStyle::Bold, ""},
        MarkupCase{"?", LineStyle::Double, ""}, MarkupCase{"^", LineStyle::FiscalSign, "^"},
        MarkupCase{"!!x", LineStyle::Bold, "!x"}, MarkupCase{"??x", LineStyle::Double, "?x"},
        MarkupCase{"!?x", LineStyle::Bold, "?x"}, MarkupCase{"^^x^", LineStyle::FiscalSign, "^^x^"},
        MarkupCase{" !x", LineStyle::Plain, " !x"}, MarkupCase{"x!", LineStyle::Plain, "x!"},
        MarkupCase{"#1234", LineStyle::Plain, "#1234"},
        MarkupCase{std::string("\0!", 2), LineStyle::Plain, std::string("\0!", 2)},
        MarkupCase{"\xC8\xD2\xCE\xC3", LineStyle::Plain, "\xC8\xD2\xCE\xC3"}),
    [](const auto &info) { return testing::bytesName(info.param.line); });

TEST(PrintingLineMarkup, EachStyleGetsItsOwnFrame) {
    const std::string text = "^ABC DEFGHIJK";
    const std::uint8_t password = 0x3A;
    PrintBuffer buffer{};
    // A second buffer for the direct call, so that the last check compares two separately written
    // results.
    PrintBuffer direct{};
    EXPECT_EQ(buildLineFrame({LineStyle::Plain, text}, password, buffer),
              buildPlainLineFrame(text, password));
    EXPECT_EQ(buildLineFrame({LineStyle::Bold, text}, password, buffer),
              buildBoldLineFrame(text, password));
    EXPECT_EQ(buildLineFrame({LineStyle::Double, text}, password, buffer),
              buildDoubleLineFrame(text, password));
    EXPECT_EQ(buildLineFrame({LineStyle::FiscalSign, text}, password, buffer),
              buildFiscalSignLineFrame(text, password, direct));
    EXPECT_EQ(buffer, direct) << "the fiscal-memory-sign line builds in the caller's buffer";
}

} // namespace
} // namespace tarvel
