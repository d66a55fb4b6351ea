// The system's words for an errno value, and which of them mean "nothing there".
#include "platform/file_error.h"

#include <cerrno>

namespace tarvel::platform {

bool isMissingFile(const FileError &error) {
    return error.kind == FileError::Kind::System &&
           error.code.category() == std::generic_category() &&
           (error.code.value() == ENOENT || error.code.value() == ENOTDIR);
}

std::string systemMessage(const std::error_code &code) {
    return code.message();
}

} // namespace tarvel::platform
