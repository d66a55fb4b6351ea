// "Подключить ФР" as an operation: open the port by name and speed, probe, and when the
// register is ready ask its status.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "exchanges/exchange_context.h"
#include "exchanges/short_command.h"
#include "link/serial_port.h"

namespace tarvel {

struct ConnectRequest {
    std::string portName; // as typed: "COM3", a device path
    std::uint32_t speed = 0;
    std::string speedText; // the speed as the operator typed it, for the panel's text
    std::uint8_t password = 0;
};

struct ConnectResult {
    bool opened = false;
    PortOpenFailure openFailure; // why the port did not open; when it did, any notice
    ProbeAnswer probe = ProbeAnswer::None;
    std::string probeAnswer; // the same as the window's text: "06", "15" or "00"
    bool stopped = false;
    // Panel 1 after the probe: "Нет связи", "ФР готов к работе.Скорость - …" or
    // "ФР занят.Скорость - …" (also when the register turned busy for the status query's own
    // probe). The status query, when it ran, then sets it to its result. "Обмен остановлен." when
    // the exchange was stopped.
    std::string panel1;
    std::optional<ShortCommandResult> status; // asked when the register was ready
};

// The port is left open afterwards (closed first if it was open).
ConnectResult runConnect(SerialPort &port, const ConnectRequest &request,
                         const ExchangeContext &context);

} // namespace tarvel
