// Turns the serial layer's open failure into words: every kind is worded here, once.
#include "link/port_failure_text.h"

#include "link/com_name.h"
#include "platform/shown_text.h"

namespace tarvel {

// Builds Russian sentence and brief pairs from two inputs: a failed open and the loss of a port
// that was open. Each of the two word-building functions escapes the device, port name and system
// or server text it quotes, then switches on the kind. The pair goes back by value and no state is
// kept between calls. Sentences mostly end without a full stop, because a reason or a hint may
// still be joined to them.
PortFailureWords portFailureWords(const PortOpenFailure &failure, const std::string &typedName,
                                  std::uint32_t speed) {
    // Names as typed or found: their control characters are shown escaped.
    const std::string device = platform::escapeControls(failure.device);
    // The escaped copy is for display and for the comparison below; the raw typedName is what the
    // Latin-name lookup gets.
    const std::string portName = platform::escapeControls(typedName);
    // Joins the system's reason after a colon, so "Порт COM1 занят другой программой" with the
    // reason "busy" ends in ": busy". With no system text the sentence comes back unchanged,
    // without a dangling colon.
    auto withReason = [&](std::string text) {
        return failure.systemText.empty()
                   ? text
                   : text + ": " + platform::escapeControls(failure.systemText);
    };
    using Kind = PortOpenFailure::Kind;
    switch (failure.kind) {
    case Kind::None:
        // Nothing failed, yet the sentence still carries the failure's notice; only the brief is
        // sure to be empty.
        return {failure.notice, {}};
    case Kind::NoSuchPort: {
        // A COM name typed on a Russian keyboard layout looks right and names nothing.
        const std::optional<std::string> latin = latinComName(typedName);
        // The hint opens with a full stop because it is appended to an unfinished sentence. It is
        // empty when the lookup offers no Latin spelling.
        const std::string hint = latin ? ". В имени «" + portName +
                                             "» русские буквы вместо латинских: наберите " +
                                             *latin + " в английской раскладке"
                                       : "";
        // Equal texts mean the name was tried as it stands, so naming the device again would add
        // nothing. This branch also leaves out the system's reason.
        if (device == portName)
            return {"Порт «" + portName + "» не найден на этом компьютере" + hint,
                    "нет такого порта"};
        // The hint goes outside withReason: the colon and reason must follow "не найден" directly,
        // before the hint's full stop ends that sentence.
        return {withReason("Порт «" + portName + "» (" + device + ") не найден") + hint,
                "нет такого порта"};
    }
    case Kind::NotATerminal:
        return {withReason("«" + device + "» — не последовательный порт"),
                "не последовательный порт"};
    case Kind::Busy:
        return {withReason("Порт " + device + " занят другой программой"), "порт занят"};
    case Kind::PermissionDenied:
        // Joining the device's group is advice only when that group is not root's: membership
        // of root's group gives away far more than a port, and no admin should be told to give it.
        if (failure.ownerGroup.empty() || failure.ownerGroup == "root")
            return {withReason("Нет доступа к порту " + device) + ".", "нет доступа"};
        // The full stop is added after withReason, so the reason stays in the first sentence and
        // the group advice starts a new one.
        return {withReason("Нет доступа к порту " + device) + ". Устройство принадлежит группе «" +
                    platform::escapeControls(failure.ownerGroup) +
                    "»: добавьте пользователя в эту группу и войдите в систему заново.",
                "нет доступа"};
    case Kind::BadSpeed:
        return {"Порт " + device + " не принимает скорость " + std::to_string(speed),
                "скорость не поддерживается"};
    case Kind::System:
        return {withReason("Порт " + device + " не открыт"), "ошибка системы"};
    case Kind::BadAddress:
        // Quotes the name as typed, not failure.device, and shows both accepted address forms.
        return {"«" + portName +
                    "» — не адрес сетевого порта: нужен tcp://УЗЕЛ:ПОРТ или rfc2217://УЗЕЛ:ПОРТ",
                "не адрес сетевого порта"};
    case Kind::HostNotFound:
        return {withReason("Сервер портов " + device + " не найден"), "сервер не найден"};
    case Kind::ConnectionRefused:
        return {withReason("Сервер портов " + device + " отказал в соединении"),
                "сервер отказал в соединении"};
    case Kind::TimedOut:
        // The three seconds are fixed text, not a value taken from the failure, so this wording
        // does not follow a change of the time limit.
        return {withReason("Сервер портов " + device + " не ответил за 3 с"), "сервер не ответил"};
    case Kind::ConnectionReset:
        return {withReason("Сервер портов " + device + " разорвал соединение"),
                "сервер разорвал соединение"};
    case Kind::NotRfc2217:
        return {withReason("Сервер портов " + device + " не настраивает линию по RFC 2217"),
                "сервер не настраивает линию"};
    case Kind::LineRefused:
        // Only the speed varies here: 9600 gives "9600 8N1", the 8N1 being literal.
        return {withReason("Сервер портов " + device + " не установил линию " +
                           std::to_string(speed) + " 8N1"),
                "сервер не установил линию"};
    case Kind::Stopped:
        return {"Подключение к " + device + " остановлено", "остановлено"};
    case Kind::NetworkUnsupported:
        return {"Сетевые порты (tcp://, rfc2217://) в этой сборке не поддерживаются",
                "сетевые порты не поддерживаются"};
    }
    // Reached only by a kind that matches no case. The switch has no default label, so a compiler
    // that checks enum switches can report a newly added kind.
    return {};
}

PortFailureWords linkLossWords(const LinkLoss &loss, const std::string &typedName) {
    const std::string portName = platform::escapeControls(typedName);
    // Holds its own colon and quotes, so it can be appended blindly: "bye" becomes ": «bye»", and
    // no server text adds nothing.
    const std::string said = loss.serverText.empty()
                                 ? std::string()
                                 : ": «" + platform::escapeControls(loss.serverText) + "»";
    switch (loss.kind) {
    case LinkLoss::Kind::None:
        return {};
    case LinkLoss::Kind::DeviceGone:
        // A local device has no server behind it, so any server text is left out of both wordings.
        return {"Порт " + portName + " закрыт: устройство пропало (отключён кабель или адаптер)",
                "устройство пропало"};
    case LinkLoss::Kind::ServerClosed:
        // The server's words go into the brief as well, so the short form keeps them too.
        return {"Сервер портов " + portName + " закрыл соединение" + said,
                "сервер закрыл соединение" + said};
    case LinkLoss::Kind::ServerReset:
        return {"Сервер портов " + portName + " разорвал соединение" + said,
                "сервер разорвал соединение" + said};
    }
    return {};
}

std::string portFailureText(const PortOpenFailure &failure, const std::string &portName,
                            std::uint32_t speed) {
    return portFailureWords(failure, portName, speed).sentence;
}

} // namespace tarvel
