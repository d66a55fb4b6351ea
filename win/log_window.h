// The window "Журнал обмена" on Win32: the exchange log's last lines in a read-only fixed-width
// view that follows new lines unless the operator has scrolled up, the note of lines that
// dropped off and the check box "Показывать пароль". New lines come in batches on a timer. The
// log itself records from the start, whether or not this window is ever opened
// (operator/log_keeper.h).
#pragma once

#include <windows.h>

#include <cstdint>
#include <deque>

#include "operator/log_keeper.h"

namespace tarvel::win {

class LogWindow {
public:
    // `keeper` outlives the window; `owner` is the main window.
    LogWindow(HWND owner, LogKeeper &keeper);
    ~LogWindow();
    LogWindow(const LogWindow &) = delete;
    LogWindow &operator=(const LogWindow &) = delete;

    // "Журнал обмена": opens the window (made on first use), or raises it when it is open.
    void show();
    void hide();
    // "Сохранить журнал…", the password as the window shows it.
    void save();
    // "Очистить журнал".
    void clear();
    bool passwordShown() const;

    HWND handle() const { return hwnd_; }
    HWND view() const { return view_; }
    HWND showPasswordBox() const { return showPassword_; }
    HWND droppedNote() const { return note_; }

    // Takes in what the store has gathered since the last batch.
    void takeNewLines();
    // Shows the store's lines afresh (after a clear, or a change of the password's mask).
    void reload();
    // The window's keyboard navigation; true when taken.
    bool translate(MSG &message);

private:
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void create();
    void layout();
    bool followsEnd() const;
    void showDroppedNote();
    // Appends `lines` at the end, dropping the oldest beyond the store's bound.
    void append(const std::vector<LogLine> &lines);

    HWND owner_;
    LogKeeper &keeper_;
    HWND hwnd_ = nullptr;
    HWND view_ = nullptr, note_ = nullptr, showPassword_ = nullptr;
    HFONT font_ = nullptr, fixedFont_ = nullptr;
    std::uint64_t cursor_ = 0;
    std::uint64_t dropped_ = 0;           // lines gone from the top of the view
    std::deque<std::size_t> lineLengths_; // each shown line's characters, with its line break
    std::size_t shownChars_ = 0;
};

} // namespace tarvel::win
