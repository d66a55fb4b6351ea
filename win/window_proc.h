// The window procedure of a class whose every window belongs to one C++ object: the object is
// CreateWindowEx's last argument, kept in the window's GWLP_USERDATA from WM_NCCREATE on, told
// its window's handle there and nullptr at WM_NCDESTROY, and handed every message between.
#pragma once

#include <windows.h>

namespace tarvel::win {

// `Owner::*Handle` is where the object keeps its window's handle; `Owner::*Handler` takes the
// messages. Name it where both members may be named: ownedWindowProc<T, &T::hwnd_, &T::handle>.
template <class Owner, HWND Owner::*Handle, LRESULT (Owner::*Handler)(UINT, WPARAM, LPARAM)>
LRESULT CALLBACK ownedWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto *owner =
            static_cast<Owner *>(reinterpret_cast<CREATESTRUCTW *>(lParam)->lpCreateParams);
        owner->*Handle = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
    }
    auto *owner = reinterpret_cast<Owner *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // The few messages before WM_NCCREATE (WM_GETMINMAXINFO) and those after the object let go.
    if (!owner) return DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        owner->*Handle = nullptr;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return (owner->*Handler)(message, wParam, lParam);
}

} // namespace tarvel::win
