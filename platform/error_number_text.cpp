// The tool's own table of the system's reasons.
#include "platform/error_number_text.h"

#include <cerrno>
#include <cstring>

namespace tarvel::platform {

// The table's texts carry no final full stop, because fileErrorReason goes on after one with ".
// Файл перезаписывался…".
std::string errorNumberText(int error) {
    switch (error) {
    case EPERM:
        return "операция не разрешена";
    case ENOENT:
        return "нет такого файла или папки";
    case EIO:
        return "ошибка ввода-вывода";
    case ENXIO:
    case ENODEV:
        return "нет такого устройства";
    case EACCES:
        return "доступ запрещён";
    case EBUSY:
        return "устройство занято";
    case EEXIST:
        return "файл уже существует";
    case ENOTDIR:
        return "часть пути — не папка";
    case EISDIR:
        return "это папка";
    case EINVAL:
        return "недопустимое значение";
    // The system's limit on open files and the process's own read the same to the operator.
    case ENFILE:
    case EMFILE:
        return "открыто слишком много файлов";
    case ENOTTY:
        return "устройство — не терминал";
    case EFBIG:
        return "файл слишком большой";
    case ENOSPC:
        return "на диске не осталось места";
    case EROFS:
        return "диск только для чтения";
    case EPIPE:
        return "соединение закрыто";
    case ENAMETOOLONG:
        return "слишком длинное имя";
    case ELOOP:
        return "слишком много символических ссылок";
    case ENOMEM:
        return "недостаточно памяти";
    // On Linux EWOULDBLOCK is this same number, so a second case for it would be a duplicate label
    // and would not compile.
    case EAGAIN:
        return "ресурс временно недоступен";
    case ECONNREFUSED:
        return "в соединении отказано";
    case ECONNRESET:
        return "соединение сброшено";
    case ECONNABORTED:
        return "соединение прервано";
    case ETIMEDOUT:
        return "время ожидания истекло";
    case EHOSTUNREACH:
        return "узел недоступен";
    case ENETUNREACH:
        return "сеть недоступна";
    case ENETDOWN:
        return "сеть не работает";
    case EADDRNOTAVAIL:
        return "адрес недоступен";
#ifdef EDQUOT
    // Compiled only where <cerrno> defines the number, as EHOSTDOWN below; elsewhere the table
    // simply lacks the entry.
    case EDQUOT:
        return "превышена дисковая квота";
#endif
#ifdef EHOSTDOWN
    case EHOSTDOWN:
        return "узел выключен";
#endif
    // Zero comes here too. The text may then be in another language than the table's.
    default:
        return systemErrorNumberText(error);
    }
}

std::string systemErrorNumberText(int error) {
    // strerror may reuse its buffer on the next call; the returned std::string takes a copy at
    // once, so callers can keep it.
    return std::strerror(error);
}

} // namespace tarvel::platform
