// What the operator presenter sees of a window: the controls under their designer names, the
// modal boxes, a repeating timer and the window's thread. A view shows and reports; it decides
// nothing. Every text crossing here is UTF-8.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tarvel {

// The controls the presenter reads and writes. `Caption` is the window's title; `Other` a
// control the presenter does not know (the tabs, say).
enum class Control {
    None,
    Other,
    Caption,
    ComboBox1,
    ComboBox2,
    Edit33,
    Button4,
    Button12,
    Button15,
    Button2,
    Button48,
    Memo1,
    Memo2,
    StatusPanel0,
    StatusPanel1,
    N2,
    N3,
};

// The file dialogs: the sample receipt's open and save, and the exchange log's save.
enum class FileDialog { OpenDialog1, SaveDialog1, SaveLogDialog };

struct ChosenFile {
    std::string name;   // as the file system takes it
    bool anyFileFilter; // the dialog's filter was "any file", not the text files
};

class OperatorView {
public:
    enum class Icon { None, Error };
    virtual ~OperatorView() = default;

    // A control's text: a box's current text, a memo's text as typed (lines end in '\n'), a
    // button's, a panel's, the caption.
    virtual std::string text(Control control) const = 0;
    virtual void setText(Control control, const std::string &text) = 0;
    // A box shows the item of its list with `text`, so its selection follows; the text alone
    // when the list has none.
    virtual void showChoice(Control box, const std::string &text) = 0;
    // Adds `text` to the end of a box's list, unless the list holds it already.
    virtual void addChoice(Control box, const std::string &text) = 0;
    virtual void setEnabled(Control control, bool enabled) = 0;
    virtual bool enabled(Control control) const = 0;
    virtual void setReadOnly(Control control, bool readOnly) = 0;
    // Shown as plain text, whatever it looks like.
    virtual void setToolTip(Control control, const std::string &text) = 0;
    virtual void setFocus(Control control) = 0;
    // The control with the keyboard focus; None when nothing has it or what has it is disabled.
    virtual Control focus() const = 0;
    // The memo's lines as it shows them on screen: a wrapped line counts as its display lines.
    virtual std::vector<std::string> displayLines(Control memo) = 0;
    // Selects the character at `line` and `column` of the memo (both from 1: text lines as
    // typed, lines of `text(memo)`, and characters, a surrogate pair one) and scrolls it into
    // view, so the operator sees what a refusal names; nothing when the memo has no such place.
    virtual void selectText(Control memo, int line, int column) = 0;

    // The status bar's progress bar: `value` of `maximum` with `format` written on it.
    virtual void showProgress(int value, int maximum, const std::string &format) = 0;
    virtual void hideProgress() = 0;

    // A modal box with the single button "OK".
    virtual void message(const std::string &caption, const std::string &text, Icon icon) = 0;
    // Runs a file dialog; nothing when the operator cancelled it.
    virtual std::optional<ChosenFile> chooseFile(FileDialog dialog) = 0;
    // The name the dialog offers next time it opens.
    virtual void rememberFile(FileDialog dialog, const std::string &name) = 0;

    // The repeating timer whose ticks call OperatorPresenter::idleTick.
    virtual void setTimerInterval(int ms) = 0;
    virtual void startTimer() = 0;
    virtual void stopTimer() = 0;

    // From any thread: runs `call` on the window's thread, in the order posted. Calls still
    // queued when the presenter goes are dropped.
    virtual void postToWindowThread(std::function<void()> call) = 0;
    // Two clicks closer than this are a double-click.
    virtual int doubleClickIntervalMs() const = 0;

    // An exchange is over and its results are shown.
    virtual void exchangeFinished() {}
};

} // namespace tarvel
