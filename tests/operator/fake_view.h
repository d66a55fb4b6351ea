// A view with no window: the controls are strings and flags the tests read and set, the modal
// boxes are recorded, the file dialogs answered from a queue, and the calls posted to the
// window's thread run when the test pumps them, woken through the core's wake signal.
#pragma once

#include "link/wake_signal.h"
#include "operator/operator_settings.h"
#include "operator/operator_view.h"

#include <poll.h>

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <set>

namespace tarvel::testing {

struct Message {
    std::string caption, text;
    OperatorView::Icon icon;
};

struct Progress {
    bool shown = false;
    int value = 0, maximum = 0;
    std::string format;
};

class FakeView : public OperatorView {
public:
    // What the controls show.
    std::map<Control, std::string> texts;
    std::map<Control, std::string> toolTips;
    std::set<Control> disabled, readOnly;
    Control focused = Control::None;
    Progress progress;
    // The boxes' lists: showChoice picks an item of these.
    std::map<Control, std::vector<std::string>> lists;
    std::map<Control, int> chosenItem;
    // The character selected in each memo: line and column, from 1.
    std::map<Control, std::pair<int, int>> selected;

    std::vector<Message> messages;
    // Answers for the file dialogs, in order; nothing: the operator cancels.
    std::deque<std::optional<ChosenFile>> fileAnswers;
    std::map<FileDialog, std::string> remembered;

    int timerInterval = 0;
    bool timerRunning = false;
    int doubleClickMs = 0;
    int exchangesFinished = 0;

    std::string text(Control control) const override {
        const auto found = texts.find(control);
        return found == texts.end() ? std::string() : found->second;
    }
    void setText(Control control, const std::string &text) override { texts[control] = text; }
    void showChoice(Control box, const std::string &text) override {
        const std::vector<std::string> &items = lists[box];
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i] == text) chosenItem[box] = static_cast<int>(i);
        texts[box] = text;
    }
    void addChoice(Control box, const std::string &text) override {
        std::vector<std::string> &items = lists[box];
        if (std::find(items.begin(), items.end(), text) == items.end()) items.push_back(text);
    }
    void setEnabled(Control control, bool enabled) override {
        if (enabled)
            disabled.erase(control);
        else
            disabled.insert(control);
    }
    bool enabled(Control control) const override { return !disabled.count(control); }
    void setReadOnly(Control control, bool on) override {
        if (on)
            readOnly.insert(control);
        else
            readOnly.erase(control);
    }
    void setToolTip(Control control, const std::string &text) override { toolTips[control] = text; }
    void setFocus(Control control) override { focused = control; }
    // A disabled control takes no keys: the focus is then nowhere.
    Control focus() const override { return disabled.count(focused) ? Control::None : focused; }
    // Each line of the memo is one display line, or, with `wrapAt`, as many as it takes of that
    // many characters each; an empty memo has none.
    int wrapAt = 0;
    std::vector<std::string> displayLines(Control memo) override {
        const std::string all = text(memo);
        std::vector<std::string> lines;
        if (all.empty()) return lines;
        std::size_t start = 0;
        for (;;) {
            const std::size_t end = all.find('\n', start);
            const std::string line = all.substr(start, end - start);
            wrapAt > 0 ? wrapped(line, lines) : lines.push_back(line);
            if (end == std::string::npos) break;
            start = end + 1;
        }
        if (lines.size() > 1 && lines.back().empty()) lines.pop_back();
        return lines;
    }
    void selectText(Control memo, int line, int column) override {
        selected[memo] = {line, column};
    }
    void showProgress(int value, int maximum, const std::string &format) override {
        progress = {true, value, maximum, format};
    }
    void hideProgress() override { progress.shown = false; }
    void message(const std::string &caption, const std::string &text, Icon icon) override {
        messages.push_back({caption, text, icon});
    }
    std::optional<ChosenFile> chooseFile(FileDialog) override {
        if (fileAnswers.empty()) return std::nullopt;
        std::optional<ChosenFile> answer = fileAnswers.front();
        fileAnswers.pop_front();
        return answer;
    }
    void rememberFile(FileDialog dialog, const std::string &name) override {
        remembered[dialog] = name;
    }
    void setTimerInterval(int ms) override { timerInterval = ms; }
    void startTimer() override { timerRunning = true; }
    void stopTimer() override { timerRunning = false; }
    int doubleClickIntervalMs() const override { return doubleClickMs; }
    void exchangeFinished() override { ++exchangesFinished; }

    void postToWindowThread(std::function<void()> call) override {
        {
            std::lock_guard lock(mutex_);
            posted_.push_back(std::move(call));
        }
        wake_.wake();
    }

    // The window's event loop: runs the posted calls until `done` holds; false when it still
    // does not after `ms`. Waits in poll() for the wake-up between calls, so `done` must be
    // something the posted calls change (a register's trace wakes nothing here).
    template <typename Done> bool runUntil(Done done, int ms = 20000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            runPosted();
            if (done()) return true;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd watched{wake_.pollDescriptor(), POLLIN, 0};
            ::poll(&watched, 1, static_cast<int>(left.count()));
        }
    }

private:
    // `line` in pieces of `wrapAt` characters (UTF-8 sequences kept whole).
    void wrapped(const std::string &line, std::vector<std::string> &lines) const {
        std::string piece;
        int characters = 0;
        for (const char c : line) {
            const bool continues = (static_cast<unsigned char>(c) & 0xC0) == 0x80;
            if (!continues && characters == wrapAt) {
                lines.push_back(piece);
                piece.clear();
                characters = 0;
            }
            if (!continues) ++characters;
            piece += c;
        }
        lines.push_back(piece);
    }

    void runPosted() {
        wake_.clear();
        for (;;) {
            std::function<void()> call;
            {
                std::lock_guard lock(mutex_);
                if (posted_.empty()) return;
                call = std::move(posted_.front());
                posted_.pop_front();
            }
            call();
        }
    }

    std::mutex mutex_;
    std::deque<std::function<void()>> posted_;
    WakeSignal wake_;
};

// Settings held in memory.
class FakeSettings : public OperatorSettings {
public:
    std::optional<std::string> storedPort, storedSpeed, problem, storeError;
    std::string password = "30";
    std::map<std::string, std::string> mapping;
    int stores = 0;

    void ensureExists() override {}
    std::optional<std::string> readProblem() override { return problem; }
    std::optional<std::string> port() override { return storedPort; }
    std::optional<std::string> speed() override { return storedSpeed; }
    std::string defaultPassword() override { return password; }
    std::map<std::string, std::string> portMapping() override { return mapping; }
    int networkTimeoutMs() override { return 0; }
    std::optional<std::string> store(const std::string &port, const std::string &speed) override {
        ++stores;
        if (storeError) return storeError;
        storedPort = port;
        storedSpeed = speed;
        return std::nullopt;
    }
};

} // namespace tarvel::testing
