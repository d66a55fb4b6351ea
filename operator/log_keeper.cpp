// The window's exchange log.
#include "operator/log_keeper.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "operator/operator_texts.h"
#include "operator/operator_view.h"
#include "platform/file_io.h"
#include "platform/local_time.h"
#include "platform/shown_text.h"
#include "version.h"

namespace tarvel {

namespace {

std::string toolName() {
    return "Tarvel Print " TARVEL_VERSION;
}

// The file name's extension: what follows its last dot, if anything does.
bool hasExtension(const std::string &path) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    return dot != std::string::npos && dot + 1 < name.size();
}

bool exists(const std::string &path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::path(path), error);
}

} // namespace

// The recorder that also notes which device the port opened, on the exchange's own thread, so
// the window never reads the driver while an exchange owns it.
class LogKeeper::NotingPort : public RecordingPort {
public:
    NotingPort(LogKeeper &keeper, PortHolder &driver)
        : RecordingPort(driver, keeper.log_, driver.timings()), keeper_(keeper), driver_(driver) {}

    bool Connect() override {
        // The window may have named the port on the driver itself.
        noteTarget(driver_.portName(), driver_.baudRateValue());
        const bool opened = RecordingPort::Connect();
        if (opened) {
            const std::lock_guard lock(keeper_.openedMutex_);
            keeper_.openedName_ = driver_.portName();
            keeper_.openedDevice_ = driver_.devicePath();
            keeper_.openedSpeed_ = driver_.baudRateValue();
        }
        return opened;
    }

private:
    LogKeeper &keeper_;
    PortHolder &driver_;
};

LogKeeper::LogKeeper(OperatorView &view, PortHolder &driver)
    : view_(view), port_(std::make_unique<NotingPort>(*this, driver)) {
    // The log records from the start, whether or not its window is ever opened: the operator
    // opens it after something went wrong.
    log_.attach(store_);
}

LogKeeper::~LogKeeper() {
    log_.detach(store_);
    if (trace_) log_.detach(*trace_);
}

SerialPort &LogKeeper::port() {
    return *port_;
}

std::function<void(const ExchangeProgress &)>
LogKeeper::headings(std::function<void(const ExchangeProgress &)> next) {
    return withLogHeadings(log_, std::move(next));
}

bool LogKeeper::startTrace(const std::string &path, std::string &error) {
    // UTF-8, as every text here: on Windows a plain string would be read in the ANSI code page.
    auto trace =
        std::make_unique<TraceFile>(std::filesystem::path(std::u8string(path.begin(), path.end())));
    if (!trace->isOpen()) {
        error = trace->error();
        return false;
    }
    if (trace_) log_.detach(*trace_);
    // Told on the exchange's thread, with the log locked: the message waits for the window's.
    trace->onWriteFailure([this](const std::string &reason) {
        view_.postToWindowThread([this, reason] { traceFailed(reason); });
    });
    trace->writeText(traceHeader(toolName(), platform::localDateTimeText()));
    trace_ = std::move(trace);
    log_.attach(*trace_);
    return true;
}

void LogKeeper::traceFailed(const std::string &reason) {
    view_.message(kApplicationTitle, "Журнал обмена больше не пишется в файл: " + reason,
                  OperatorView::Icon::Error);
}

std::string LogKeeper::header(bool passwordShown) const {
    std::string name, device;
    std::uint32_t speed = 0;
    {
        const std::lock_guard lock(openedMutex_);
        name = openedName_;
        device = openedDevice_;
        speed = openedSpeed_;
    }
    const std::string port = name.empty() ? "Порт: не открывался"
                                          : "Порт: " + platform::escapeControls(name) +
                                                ", устройство " + platform::escapeControls(device) +
                                                ", скорость " + std::to_string(speed);
    return toolName() + " — журнал обмена, сохранён " + platform::localDateTimeText() + "\n" +
           port + "\nПароль: " + (passwordShown ? "показан" : "скрыт") + "\n\n";
}

std::string LogKeeper::savedText(bool passwordShown, bool *holdsPassword) const {
    std::string text = header(passwordShown);
    bool shownAny = false;
    for (const LogLine &line : store_.snapshot()) {
        text += line.shown(passwordShown);
        text += '\n';
        shownAny = shownAny || (passwordShown && !line.revealed.empty());
    }
    if (holdsPassword) *holdsPassword = shownAny;
    return text;
}

void LogKeeper::saveLog(bool passwordShown) {
    const std::optional<ChosenFile> chosen = view_.chooseFile(FileDialog::SaveLogDialog);
    if (!chosen) return;
    std::string name = chosen->name;
    // The log is text: a new name typed without an extension under the text filter gets ".txt".
    if (!hasExtension(name) && !exists(name) && !chosen->anyFileFilter) name += ".txt";
    view_.rememberFile(FileDialog::SaveLogDialog, name);
    // Through the same save as the sample file: an earlier file is replaced whole or, where a
    // replacement would lose its links, owner, group or ACL, written in place; another user's
    // link in a shared folder is not followed, and only a regular file is written.
    // With the password shown, the file holds it: its owner's alone, as the trace file is.
    bool secret = false;
    const std::string text = savedText(passwordShown, &secret);
    if (const platform::FileError error = platform::replaceFile(
            std::filesystem::path(std::u8string(name.begin(), name.end())), text,
            secret ? platform::ReplaceWay::OwnerOnly : platform::ReplaceWay::KeepTheFile)) {
        view_.message(kApplicationTitle,
                      "Журнал не сохранен: " + platform::nativeSeparators(name) + " — " +
                          platform::fileErrorReason(error),
                      OperatorView::Icon::Error);
        return;
    }
    confirmFileSaved(view_, secret && platform::kOwnerOnlyFiles
                                ? "В нём пароль ФР, поэтому читать и менять его может только "
                                  "владелец (права 0600)."
                                : "");
}

} // namespace tarvel
