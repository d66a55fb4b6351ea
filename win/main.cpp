// tarvel-print.exe: the Tarvel Print window on Windows. Starts the application, reads the
// command line (UTF-16, CommandLineToArgvW) and runs the main window's message loop.
#include <windows.h>

#include <ole2.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "operator/operator_texts.h"
#include "platform/win32_text.h"
#include "version.h"
#include "win/log_window.h"
#include "win/main_window.h"

namespace {

const wchar_t kUsage[] =
    L"usage: tarvel-print [--version | --help] [--trace FILE]\n"
    L"Opens the Tarvel Print window: connect to a fiscal register on a serial port, ask for\n"
    L"its status and mode, print a sample receipt.\n"
    L"\n"
    L"  --version     print the version and exit\n"
    L"  --help        print this text and exit\n"
    L"  --trace FILE  append the exchange log to FILE as it happens, password hidden\n"
    L"\n"
    L"Exit status: 0 once the window is closed; 2 when the trace FILE cannot be opened;\n"
    L"64 for an unknown option or a missing or empty FILE.\n";

// sysexits' EX_USAGE: the command line was wrong.
constexpr int kUsageError = 64;

// A window program has no console of its own: the text goes to the console it was started
// from, when there is one, else into a message box.
void tell(const std::wstring &text, bool error) {
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        HANDLE out = GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
        DWORD written = 0;
        if (GetFileType(out) == FILE_TYPE_CHAR) {
            WriteConsoleW(out, text.c_str(), static_cast<DWORD>(text.size()), &written, nullptr);
        } else {
            const std::string utf8 = tarvel::platform::utf8FromWide(text);
            WriteFile(out, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
        }
        FreeConsole();
        return;
    }
    const std::wstring caption = tarvel::platform::wideFromUtf8(tarvel::kApplicationTitle);
    MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OK | (error ? MB_ICONERROR : 0));
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand) {
    int argc = 0;
    wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::wstring trace;
    bool traceGiven = false;
    for (int i = 1; argv && i < argc; ++i) {
        const std::wstring arg = argv[i];
        if (arg == L"--version") {
            tell(L"tarvel-print " TARVEL_VERSION "\n", false);
            return 0;
        }
        if (arg == L"--help" || arg == L"/?") {
            tell(kUsage, false);
            return 0;
        }
        if (arg == L"--trace" || arg.rfind(L"--trace=", 0) == 0) {
            traceGiven = true;
            if (arg == L"--trace") {
                if (i + 1 >= argc) {
                    tell(L"tarvel-print: --trace needs a file name\n", true);
                    return kUsageError;
                }
                trace = argv[++i];
            } else {
                trace = arg.substr(8);
            }
            continue;
        }
        tell(L"tarvel-print: unknown argument '" + arg + L"'\nTry 'tarvel-print --help'.\n", true);
        return kUsageError;
    }
    if (argv) LocalFree(argv);
    if (traceGiven && trace.empty()) {
        tell(L"tarvel-print: --trace needs a file name\n", true);
        return kUsageError;
    }

    // The window's thread is a single-threaded apartment: the accessible objects that its
    // controls hand to screen readers travel through COM, and so do the system's file dialogs.
    const HRESULT com = OleInitialize(nullptr);
    int status = 0;
    {
        tarvel::win::MainWindow window;
        if (traceGiven) {
            std::string error;
            if (!window.presenter().exchangeLog().startTrace(tarvel::platform::utf8FromWide(trace),
                                                             error)) {
                tell(L"tarvel-print: --trace: " + tarvel::platform::wideFromUtf8(error) + L"\n",
                     true);
                status = 2;
            }
        }
        if (status == 0) {
            window.show(showCommand);
            status = tarvel::win::MainWindow::runMessageLoop(window);
        }
    }
    if (SUCCEEDED(com)) OleUninitialize();
    return status;
}
