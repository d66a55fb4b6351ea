// "Поиск ФР" as an operation: every port COM1…COM9 at every speed 2400…115200, a probe and a
// pause each, until a register answers; then, when it is ready, its status.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "exchanges/exchange_context.h"
#include "exchanges/short_command.h"
#include "link/serial_port.h"

namespace tarvel {

inline constexpr std::array<std::string_view, 9> kSearchPorts = {
    "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "COM9"};
inline constexpr std::array<std::string_view, 7> kSearchSpeeds = {
    "2400", "4800", "9600", "19200", "38400", "57600", "115200"};
inline constexpr int kSearchSteps = static_cast<int>(kSearchPorts.size() * kSearchSpeeds.size());

struct PortSearchResult {
    bool found = false;      // a register answered ready ("06") or busy ("15")
    std::string probeAnswer; // the last probe's answer ("00" when none answered)
    int portIndex = -1;      // where the search stood when it ended
    int speedIndex = -1;
    bool stopped = false;
    bool lastOpened = false; // whether the last port tried opened, and if not why
    PortOpenFailure lastOpenFailure;
    std::optional<ShortCommandResult> status; // asked when the register was ready
    // Status-bar panel 0: the port where the register answered; empty when none did.
    std::string panel0;
    // Panel 1: "Поиск остановлен.", "Нет связи.СОМ порт отключен.", "ФР готов.Скорость - …" or
    // "ФР занят.Скорость - …" (also when the register turned busy for the status query's own
    // probe). The status query, when it ran, then sets it to its result.
    std::string panel1;
};

// Each step opens the port, probes it when it opened, pauses and closes it again. A ready
// register is opened once more for the status query and left open.
PortSearchResult runPortSearch(SerialPort &port, std::uint8_t password,
                               const ExchangeContext &context);

} // namespace tarvel
