// The Winsock codes a network port meets when it looks a server up, connects and talks to it,
// each in the operator's words.
#include "link/winsock_error_text.h"

#include <array>

namespace tarvel {
namespace {

struct WinsockError {
    int code;
    const char *name;
    const char *words;
};

// The values are Winsock's own (winsock2.h), fixed since Windows 95.
constexpr std::array kWinsockErrors{
    WinsockError{10013, "WSAEACCES", "доступ к сети запрещён (брандмауэр или политика)"},
    WinsockError{10024, "WSAEMFILE", "открыто слишком много сокетов"},
    WinsockError{10047, "WSAEAFNOSUPPORT", "этот вид адреса в системе не поддерживается"},
    WinsockError{10048, "WSAEADDRINUSE", "адрес уже занят"},
    WinsockError{10049, "WSAEADDRNOTAVAIL", "адрес недоступен с этого компьютера"},
    WinsockError{10050, "WSAENETDOWN", "сеть не работает"},
    WinsockError{10051, "WSAENETUNREACH", "сеть недоступна"},
    WinsockError{10052, "WSAENETRESET", "соединение сброшено сетью"},
    WinsockError{10053, "WSAECONNABORTED", "соединение прервано на этом компьютере"},
    WinsockError{10054, "WSAECONNRESET", "соединение разорвано сервером"},
    WinsockError{10055, "WSAENOBUFS", "не хватает памяти для соединения"},
    WinsockError{10057, "WSAENOTCONN", "соединения нет"},
    WinsockError{10058, "WSAESHUTDOWN", "соединение уже закрыто"},
    WinsockError{10060, "WSAETIMEDOUT", "сервер не ответил вовремя"},
    WinsockError{10061, "WSAECONNREFUSED",
                 "в соединении отказано: на этом порту сервера никто не ждёт"},
    WinsockError{10064, "WSAEHOSTDOWN", "узел не работает"},
    WinsockError{10065, "WSAEHOSTUNREACH", "узел недоступен"},
    WinsockError{10091, "WSASYSNOTREADY", "сетевая подсистема не готова"},
    WinsockError{10092, "WSAVERNOTSUPPORTED", "нужная версия Winsock не поддерживается"},
    WinsockError{10093, "WSANOTINITIALISED", "сеть Windows не запущена"},
    WinsockError{11001, "WSAHOST_NOT_FOUND", "такого узла нет"},
    WinsockError{11002, "WSATRY_AGAIN", "сервер имён не ответил, повторите позже"},
    WinsockError{11003, "WSANO_RECOVERY", "сервер имён сообщил о неустранимой ошибке"},
    WinsockError{11004, "WSANO_DATA", "у имени нет адреса"},
};

} // namespace

std::string winsockErrorText(int code) {
    for (const WinsockError &error : kWinsockErrors)
        if (error.code == code) {
            // Appended piece by piece: GCC 12 warns falsely about a chain of + (its bug 105329).
            std::string text = error.words;
            return text.append(" (")
                .append(error.name)
                .append(", ")
                .append(std::to_string(code))
                .append(")");
        }
    return {};
}

} // namespace tarvel
