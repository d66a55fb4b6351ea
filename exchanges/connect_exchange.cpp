// Connecting to the register.
#include "exchanges/connect_exchange.h"

#include "exchanges/exchange_steps.h"

namespace tarvel {

ConnectResult runConnect(SerialPort &port, const ConnectRequest &request,
                         const ExchangeContext &context) {
    ConnectResult result;
    GuardedPort guarded(port, context);
    if (port.Connected()) port.Disconnect();
    port.setPortName(request.portName);
    port.setBaudRateValue(request.speed);
    context.report({.kind = ExchangeProgress::Kind::Connect,
                    .port = request.portName,
                    .speed = request.speedText});
    result.opened = port.Connect();
    // Also when it opened: a tcp:// port's notice that only the server sets the speed.
    result.openFailure = port.lastOpenFailure();
    result.panel1 = "Нет связи";
    // A port that did not open still gets its probe: it reads as silence.
    result.probe = probeRegister(guarded);
    result.probeAnswer = probeAnswerText(result.probe);
    if (result.probe == ProbeAnswer::Ready) {
        result.panel1 = "ФР готов к работе.Скорость - " + request.speedText;
        context.report({.kind = ExchangeProgress::Kind::Status});
        result.status = statusQuery(guarded, request.password);
    }
    // The status query probes again: a register that turned busy for it is reported busy.
    const ProbeAnswer lastProbe = result.status ? result.status->probe : result.probe;
    if (lastProbe == ProbeAnswer::Busy) result.panel1 = "ФР занят.Скорость - " + request.speedText;
    result.stopped = guarded.stopped();
    // The operator's own stop is not the register's fault.
    if (result.stopped) result.panel1 = kExchangeStoppedText;
    return result;
}

} // namespace tarvel
