// Temporary file, write, rename, as on POSIX (atomic_file_posix.cpp), with what Windows has.
#include "cli/atomic_file.h"

#include <filesystem>
#include <fstream>

namespace tarvel::cli {

// Windows has no mkstemp; std::filesystem::rename replaces the target (MoveFileEx).
std::string writeFileAtomically(const std::string &path, const std::string &text) {
    if (path.empty() || path.back() == '/' || path.back() == '\\') return "нужно имя файла";
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return path + " не записан";
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (!error) return {};
    std::filesystem::remove(temporary, error);
    return path + " не записан";
}

} // namespace tarvel::cli
