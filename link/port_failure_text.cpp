// Turns the serial layer's open failure into one sentence for the operator.
#include "link/port_failure_text.h"

#include "platform/shown_text.h"

namespace tarvel {

std::string portFailureText(const PortOpenFailure &failure, const std::string &typedName,
                            std::uint32_t speed) {
    // Names as typed or found: their control characters are shown escaped.
    const std::string device = platform::escapeControls(failure.device);
    const std::string portName = platform::escapeControls(typedName);
    auto withReason = [&](std::string text) {
        return failure.systemText.empty()
                   ? text
                   : text + ": " + platform::escapeControls(failure.systemText);
    };
    using Kind = PortOpenFailure::Kind;
    switch (failure.kind) {
    case Kind::None:
        return failure.notice;
    case Kind::NoSuchPort:
        if (device == portName) return "Порт «" + portName + "» не найден на этом компьютере";
        return withReason("Порт «" + portName + "» (" + device + ") не найден");
    case Kind::NotATerminal:
        return withReason("«" + device + "» — не последовательный порт");
    case Kind::Busy:
        return withReason("Порт " + device + " занят другой программой");
    case Kind::PermissionDenied:
        return withReason("Нет доступа к порту " + device) + ". Устройство принадлежит группе «" +
               failure.ownerGroup +
               "»: добавьте пользователя в эту группу и войдите в систему заново.";
    case Kind::BadSpeed:
        return "Порт " + device + " не принимает скорость " + std::to_string(speed);
    case Kind::System:
        return withReason("Порт " + device + " не открыт");
    case Kind::BadAddress:
        return "«" + portName +
               "» — не адрес сетевого порта: нужен tcp://УЗЕЛ:ПОРТ или rfc2217://УЗЕЛ:ПОРТ";
    case Kind::HostNotFound:
        return withReason("Сервер портов " + device + " не найден");
    case Kind::ConnectionRefused:
        return withReason("Сервер портов " + device + " отказал в соединении");
    case Kind::TimedOut:
        return withReason("Сервер портов " + device + " не ответил за 3 с");
    case Kind::ConnectionReset:
        return withReason("Сервер портов " + device + " разорвал соединение");
    case Kind::NotRfc2217:
        return withReason("Сервер портов " + device + " не настраивает линию по RFC 2217");
    case Kind::LineRefused:
        return withReason("Сервер портов " + device + " не установил линию " +
                          std::to_string(speed) + " 8N1");
    case Kind::Stopped:
        return "Подключение к " + device + " остановлено";
    case Kind::NetworkUnsupported:
        return "Сетевые порты (tcp://, rfc2217://) в этой сборке не поддерживаются";
    }
    return {};
}

} // namespace tarvel
