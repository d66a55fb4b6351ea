// The port search.
#include "exchanges/port_search.h"

#include <chrono>
#include <string>
#include <thread>

#include "exchanges/exchange_steps.h"
#include "link/stop_signal.h"

namespace tarvel {
namespace {

// A busy register counts too: its answer shows that the port and speed are right, even though it
// cannot take a command now.
bool answered(ProbeAnswer probe) {
    return probe == ProbeAnswer::Ready || probe == ProbeAnswer::Busy;
}

// std::stoul throws on text that does not start with a number, so the speed list must hold plain
// digits: "9600" gives 9600.
std::uint32_t speedValue(std::string_view text) {
    return static_cast<std::uint32_t>(std::stoul(std::string(text)));
}

// The pause after each probe; a stop ends it at once.
void pause(const ExchangeContext &context) {
    if (context.stop)
        context.stop->waitFor(context.timings.searchPauseMs);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(context.timings.searchPauseMs));
}

} // namespace

// Walks the ports in the outer loop and the speeds in the inner one, then settles the outcome in
// order: a stop, no answer, a find. One GuardedPort serves the probes and the closing status
// query, so a stop is noticed in both.
PortSearchResult runPortSearch(SerialPort &port, std::uint8_t password,
                               const ExchangeContext &context) {
    PortSearchResult result;
    result.probe = ProbeAnswer::None;
    GuardedPort guarded(port, context);
    if (port.Connected()) port.Disconnect();

    int step = 0;
    for (std::string_view portName : kPortChoices) {
        for (std::string_view speedText : kSpeedChoices) {
            // Tested before the names are stored, so `port` and `speed` keep the last step begun,
            // or stay empty if the stop came before the first. This break leaves the speed loop;
            // the test after that loop leaves the port loop.
            if (guarded.stopped()) break;
            result.port = std::string(portName);
            result.speed = std::string(speedText);
            context.report({.kind = ExchangeProgress::Kind::SearchStep,
                            .step = ++step,
                            .total = kSearchSteps,
                            .port = result.port,
                            .speed = result.speed});
            port.setPortName(result.port);
            port.setBaudRateValue(speedValue(result.speed));
            result.lastOpened = port.Connect();
            // Overwritten at each step, so a port that opens wipes the reason left by an earlier
            // one that did not.
            result.lastOpenFailure = result.lastOpened ? PortOpenFailure{} : port.lastOpenFailure();
            // When the port does not open, `probe` keeps its value from the step before. That
            // cannot be Ready or Busy, since either would have ended the search.
            if (result.lastOpened) result.probe = probeRegister(guarded);
            pause(context);
            port.Disconnect();
            if (answered(result.probe)) break;
        }
        if (guarded.stopped() || answered(result.probe)) break;
    }
    result.probeAnswer = probeAnswerText(result.probe);

    // The stop is weighed before the answer: one that arrives in the pause after a Ready probe
    // ends in "Поиск остановлен." with `found` false, although `probe` still holds Ready.
    result.stopped = guarded.stopped();
    if (result.stopped) {
        port.Disconnect();
        result.panel1 = "Поиск остановлен.";
        return result;
    }
    result.found = answered(result.probe);
    if (!result.found) {
        result.panel1 = "Нет связи.СОМ порт отключен.";
        return result;
    }
    const std::string speed = result.speed;
    result.panel0 = result.port;
    result.panel1 = "ФР готов.Скорость - " + speed;
    // The loop closed the port after its probe, so a ready register needs it opened again. A busy
    // one skips this block: the port stays closed and `status` empty.
    if (result.probe == ProbeAnswer::Ready) {
        port.setPortName(result.panel0);
        port.setBaudRateValue(speedValue(speed));
        result.lastOpened = port.Connect();
        result.lastOpenFailure = result.lastOpened ? PortOpenFailure{} : port.lastOpenFailure();
        context.report(
            {.kind = ExchangeProgress::Kind::SearchStatus, .port = result.port, .speed = speed});
        result.status = statusQuery(guarded, password);
        if (guarded.stopped()) {
            // Stopped during its closing query, the search has still found the register: the
            // port stays open as after any find of a ready register, only the status is missing.
            result.stopped = true;
            result.status.reset();
            result.panel1 =
                "ФР найден: " + result.port + ", " + speed + "; запрос состояния остановлен.";
            return result;
        }
    }
    // The status query probes again, and its answer is the last word.
    const ProbeAnswer lastProbe = result.status ? result.status->probe : result.probe;
    // Ready in the search and Busy in the status query at 9600 gives "ФР занят.Скорость - 9600",
    // while `result.probe` stays Ready.
    if (lastProbe == ProbeAnswer::Busy) result.panel1 = "ФР занят.Скорость - " + speed;
    return result;
}

} // namespace tarvel
