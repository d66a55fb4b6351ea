// The password from a file or from the environment. Neither text is ever repeated in a
// message: unlike a typed --password, they are secrets the operator did not just see.
#include "cli/password_source.h"

#include <cstdio>
#include <cstdlib>

#include "link/hex_text.h"
#include "platform/file_io.h"
#include "platform/shown_text.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace tarvel::cli {
namespace {

constexpr std::size_t kPasswordFileLimit = 4096;
const char *const kNotAPassword = "не пароль: нужны шестнадцатеричные цифры от 00 до FF";

std::string trimmed(const std::string &text) {
    const char *const blanks = " \t\r";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

PasswordText checked(std::string text, const std::string &source) {
    if (!strictPasswordByte(text)) return {std::nullopt, source + ": " + kNotAPassword};
    return {std::move(text), {}};
}

} // namespace

PasswordText passwordFromFile(const std::string &path) {
    const std::string source = "--password-file: «" + platform::escapeControls(path) + "»";
    const std::filesystem::path file = platform::pathFromUtf8(path);
    const platform::ReadResult read = platform::readRegularFile(file, kPasswordFileLimit);
    if (read.error.kind == platform::FileError::Kind::TooBig)
        return {std::nullopt, source + " не прочитан: в нём больше " +
                                  std::to_string(kPasswordFileLimit) + " байт, это не файл пароля"};
    if (read.error)
        return {std::nullopt, source + " не прочитан: " + platform::fileErrorReason(read.error)};
#ifndef _WIN32
    // A secret others may read is no secret, and one others may change is not the owner's: the
    // file is refused before it is used, so the mistake is mended rather than carried on.
    struct stat info {};
    if (::stat(file.c_str(), &info) == 0 &&
        (info.st_mode & (S_IRGRP | S_IROTH | S_IWGRP | S_IWOTH))) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
        const char *const who =
            (info.st_mode & (S_IRGRP | S_IROTH)) ? " могут читать" : " могут менять";
        return {std::nullopt, source + who + " группа или все (права " + mode +
                                  "): оставьте чтение и запись только владельцу (chmod 600)"};
    }
#endif
    const std::string &bytes = read.bytes;
    return checked(trimmed(bytes.substr(0, bytes.find('\n'))), source + ", первая строка");
}

PasswordText passwordFromEnvironment() {
    const char *value = std::getenv("TARVEL_PASSWORD");
    if (!value || !*value) return {};
    return checked(trimmed(value), "TARVEL_PASSWORD");
}

} // namespace tarvel::cli
