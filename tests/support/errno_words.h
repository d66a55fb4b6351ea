// The words for a failed system call the file tests compare with: the system's own reason (as
// the C library says it), and the operator's words the tools use for the refusals the tests
// meet, whatever the machine's language.
#pragma once

#include <cerrno>
#include <string>
#include <system_error>

namespace tarvel::testing {

inline std::string reason(int error) {
    return std::system_category().message(error);
}

inline std::string operatorWords(int error) {
    switch (error) {
    case EPERM:
        return "операция не разрешена";
    case ENOENT:
        return "нет такого файла или папки";
    case EACCES:
        return "доступ запрещён";
    case ENOTDIR:
        return "часть пути — не папка";
    case EFBIG:
        return "файл слишком большой";
    case ENOSPC:
        return "на диске не осталось места";
    }
    return "errno " + std::to_string(error);
}

} // namespace tarvel::testing
