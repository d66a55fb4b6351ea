// Fuzzes opening a file as the sample receipt: any bytes in a real file come back with every
// line break as one "\n", and go through the window's Windows-1251 codec and back unchanged.
// The codec's way in also gets the input as UTF-16 text it must never make control bytes of.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "printing/cp1251.h"
#include "printing/sample_file.h"

namespace tarvel::fuzz {
namespace {

// One file for the whole run, its name removed at once so that nothing is left behind, even
// after a crash; the process reaches it through /proc as the tool would reach a path.
class SampleFile {
public:
    SampleFile() {
        const char *dir = std::getenv("TMPDIR");
        std::string name = std::string(dir && *dir ? dir : "/tmp") + "/tarvel-fuzz-XXXXXX";
        fd_ = ::mkstemp(name.data());
        check(fd_ >= 0, "a temporary file can be made");
        ::unlink(name.c_str());
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }

    const std::string &write(std::string_view bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n =
                ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
            check(n > 0, "the temporary file can be written");
            done += static_cast<std::size_t>(n);
        }
        // Cut only what the last input left behind: emptying the file first costs far more.
        check(::ftruncate(fd_, static_cast<off_t>(bytes.size())) == 0,
              "the temporary file can be cut to size");
        return path_;
    }

private:
    int fd_ = -1;
    std::string path_;
};

// CR LF first, then what CRs are left: each break becomes one "\n".
std::string referenceLineBreaks(std::string_view bytes) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes.substr(i, 2) == "\r\n") continue;
        text += bytes[i] == '\r' ? '\n' : bytes[i];
    }
    return text;
}

// UTF-16 units from byte pairs; a surrogate pair is one character.
void checkEncoding(std::string_view bytes) {
    std::u16string text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                             static_cast<unsigned char>(bytes[i + 1]) << 8));
    const std::string encoded = unicodeToCp1251(text);
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i, ++characters) {
        const bool pair = text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() &&
                          text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
        if (pair) ++i;
    }
    check(encoded.size() == characters, "one byte per character");
    std::size_t unit = 0;
    for (const char byte : encoded) {
        const auto value = static_cast<unsigned char>(byte);
        if (value < 0x20 || value == 0x7F)
            check(text[unit] == value, "only a control character becomes a control byte");
        const bool pair = text[unit] >= 0xD800 && text[unit] <= 0xDBFF && unit + 1 < text.size() &&
                          text[unit + 1] >= 0xDC00 && text[unit + 1] <= 0xDFFF;
        unit += pair ? 2 : 1;
    }
}

} // namespace
} // namespace tarvel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace tarvel;
    using namespace tarvel::fuzz;
    static SampleFile file;
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);

    const SampleFileResult result = readSampleFile(file.write(bytes));
    if (size > kSampleFileLimit) {
        check(!result.ok, "a file over the limit is refused");
        return 0;
    }
    check(result.ok, "a regular file within the limit opens");
    check(result.text.find('\r') == std::string::npos, "the opened text holds no CR");
    check(result.text == referenceLineBreaks(bytes), "each CR LF, CR and LF is one line break");

    const std::u16string shown = cp1251ToUnicode(result.text);
    check(shown.size() == result.text.size(), "one character per byte");
    check(unicodeToCp1251(shown) == result.text, "every byte comes back through the codec");

    check(unicodeToCp1251(cp1251ToUnicode(bytes)) == bytes, "the file's bytes come back whole");
    checkEncoding(bytes);
    return 0;
}
