// Fuzzes the password text's reading, HexToInt and passwordByte, against a reference that
// parses the examined digits with the standard library instead of digit by digit.
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "link/hex_text.h"

namespace tarvel::fuzz {
namespace {

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// One trailing 'H' or 'h' goes; of the rest only (length modulo 256) characters count, all of
// which must be digits; sixteen digits fill the value, so only the last sixteen can matter.
std::uint64_t referenceHexToInt(std::string_view text) {
    if (!text.empty() && (text.back() == 'H' || text.back() == 'h')) text.remove_suffix(1);
    text = text.substr(0, text.size() % 256);
    if (!std::all_of(text.begin(), text.end(), isHexDigit)) return 0;
    if (text.size() > 16) text.remove_prefix(text.size() - 16);
    std::uint64_t value = 0;
    if (!text.empty()) std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return value;
}

std::string withLatinRaised(std::string_view text) {
    std::string raised(text);
    for (char &c : raised) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return raised;
}

} // namespace
} // namespace tarvel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace tarvel::fuzz;
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const std::uint64_t value = tarvel::HexToInt(text);

    check(value == referenceHexToInt(text), "HexToInt agrees with the reference");
    check(tarvel::passwordByte(text) == (value & 0xFF), "the password byte is the low byte");
    check(tarvel::HexToInt(withLatinRaised(text)) == value, "Latin letters read in either case");
    return 0;
}
