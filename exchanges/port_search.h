// "Поиск ФР" as an operation: every port of the port list at every speed of the speed list
// (link/port_choices.h), a probe and a pause each, until a register answers; then, when it is
// ready, its status. It reports the port and speed by name, so no front end depends on the
// lists' order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "exchanges/exchange_context.h"
#include "exchanges/short_command.h"
#include "link/port_choices.h"
#include "link/serial_port.h"

namespace tarvel {

inline constexpr int kSearchSteps = static_cast<int>(kPortChoices.size() * kSpeedChoices.size());

struct PortSearchResult {
    // A register answered ready ("06") or busy ("15"); also when a stop then cut the closing
    // status query short (`stopped` too).
    bool found = false;
    ProbeAnswer probe = ProbeAnswer::None; // the last probe's answer (None when none answered)
    std::string probeAnswer;               // the same as the window's text ("00", "06", "15")
    // Where the search stood when it ended ("COM3", "9600"); empty when it tried nothing.
    std::string port;
    std::string speed;
    bool stopped = false;
    bool lastOpened = false; // whether the last port tried opened, and if not why
    PortOpenFailure lastOpenFailure;
    std::optional<ShortCommandResult> status; // asked when the register was ready
    // Status-bar panel 0: the port where the register answered; empty when none did.
    std::string panel0;
    // Panel 1: "Поиск остановлен.", "ФР найден: COM3, 9600; запрос состояния остановлен." (a
    // stop in the closing status query), "Нет связи.СОМ порт отключен.", "ФР готов.Скорость - …" or
    // "ФР занят.Скорость - …" (also when the register turned busy for the status query's own
    // probe). The status query, when it ran, then sets it to its result.
    std::string panel1;
};

// Each step opens the port, probes it when it opened, pauses and closes it again. A ready
// register is opened once more for the status query and left open.
PortSearchResult runPortSearch(SerialPort &port, std::uint8_t password,
                               const ExchangeContext &context);

} // namespace tarvel
