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
        return failure.systemText.empty() ? text
                                          : text + ": " + platform::escapeControls(failure.systemText);
    };
    using Kind = PortOpenFailure::Kind;
    switch (failure.kind) {
    case Kind::None:
        return {};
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
    }
    return {};
}

} // namespace tarvel
