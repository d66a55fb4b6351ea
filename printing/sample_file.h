// Opening and saving the sample receipt as a plain Windows-1251 text file: CR LF between lines
// on saving, CR LF, CR or LF accepted on opening.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace tarvel {

// A sample receipt is a few hundred bytes; anything bigger is not one.
constexpr std::size_t kSampleFileLimit = 1024 * 1024;

struct SampleFileResult {
    bool ok;
    std::string text;  // single-byte text, lines broken by "\n"
    std::string error; // UTF-8, for the operator: names the file and the system's reason
};

// Reads the whole file, line breaks made "\n", every other byte as it is. Refuses folders,
// pipes, devices and files over kSampleFileLimit; never blocks and never changes anything.
SampleFileResult readSampleFile(const std::filesystem::path &path);

// The same, its bytes left as they are (a UTF-16 text's line breaks are not single bytes).
SampleFileResult readSampleFileBytes(const std::filesystem::path &path);

// Creates or replaces the file with `text`, lines ended by CR LF. An existing file keeps its
// owner, group, permissions and links: replaced atomically where that keeps them all (a failed
// save leaves the old file whole), written in place where it would not. A symlink is written
// through, except another user's link in a shared sticky folder such as /tmp.
SampleFileResult writeSampleFile(const std::filesystem::path &path, std::string_view text);

// Each CR LF, lone CR and lone LF becomes one "\n".
std::string normalizeLineBreaks(std::string_view bytes);

} // namespace tarvel
