// The sample receipt file's format and the operator's messages about it: Windows-1251 bytes as
// they are, CR LF written, any line break read, a size limit. The file-system work is in
// platform/file_io.h.
#include "printing/sample_file.h"

#include "platform/file_io.h"

#include <utility>

namespace tarvel {

namespace {

// Takes the name through platform::displayName rather than path.string(), and every message here
// that names a file uses it, so the name looks the same in all of them.
std::string named(const std::filesystem::path &path) {
    return "«" + platform::displayName(path) + "»";
}

SampleFileResult failure(std::string message) {
    return {false, std::string(), std::move(message)};
}

SampleFileResult tooBig(const std::filesystem::path &path, std::uint64_t size) {
    return failure(
        "Файл " + named(path) + " слишком большой для образца чека: " + std::to_string(size) +
        " байт, а допускается не больше 1 МиБ (" + std::to_string(kSampleFileLimit) + " байт).");
}

// Normalizes first and only then puts a CR before each "\n", so text that already has CR LF does
// not end up with CR CR LF: "a\r\nb" becomes "a\nb" and then "a\r\nb" again. A last line without a
// break gets none.
std::string withCrLf(std::string_view text) {
    const std::string lines = normalizeLineBreaks(text);
    std::string bytes;
    // The extra sixteenth is only a guess at the number of CRs; text with shorter lines makes the
    // string grow.
    bytes.reserve(lines.size() + lines.size() / 16);
    for (const char c : lines) {
        if (c == '\n') bytes += '\r';
        bytes += c;
    }
    return bytes;
}

} // namespace

std::string normalizeLineBreaks(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            text += '\n';
            // Skips the LF of a CR LF pair so the pair gives one "\n"; "\r\r\n" still gives two.
            // The bound check matters when the CR is the last byte.
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            text += bytes[i];
        }
    }
    return text;
}

SampleFileResult readSampleFile(const std::filesystem::path &path) {
    SampleFileResult result = readSampleFileBytes(path);
    // Only bytes that were really read are normalized; a failure already carries an empty text and
    // its message.
    if (result.ok) result.text = normalizeLineBreaks(result.text);
    return result;
}

SampleFileResult readSampleFileBytes(const std::filesystem::path &path) {
    platform::ReadResult read = platform::readRegularFile(path, kSampleFileLimit);
    const platform::FileError &error = read.error;
    // Tested before the general error so that an oversized file gets the message with its size and
    // the limit.
    if (error.kind == platform::FileError::Kind::TooBig) return tooBig(path, error.size);
    if (error)
        return failure("Не удалось открыть файл " + named(path) + ": " +
                       platform::fileErrorReason(error));
    return {true, std::move(read.bytes), std::string()};
}

SampleFileResult writeSampleFile(const std::filesystem::path &path, std::string_view text) {
    if (const platform::FileError error = platform::replaceFile(path, withCrLf(text)))
        return failure("Не удалось сохранить файл " + named(path) + ": " +
                       platform::fileErrorReason(error));
    return {true, std::string(), std::string()};
}

} // namespace tarvel
