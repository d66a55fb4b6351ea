// console_probe: runs a program on this console with the console's code pages set to CP first,
// and tells the code pages before and after, as a shop's cmd.exe would find them.
//     console_probe.exe CP PROGRAM [ARGS...]
// Prints "acp=A oemcp=O before=OUT/IN after=OUT/IN exit=N"; exit status 2 without a console.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

// One argument quoted for CommandLineToArgvW and the CRT: backslashes doubled before a quote.
std::wstring quoted(const wchar_t *argument) {
    std::wstring out = L"\"";
    std::size_t slashes = 0;
    for (const wchar_t *c = argument; *c; ++c) {
        if (*c == L'\\') {
            ++slashes;
            continue;
        }
        out.append(*c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
        slashes = 0;
        out += *c;
    }
    out.append(slashes * 2, L'\\');
    return out + L"\"";
}

} // namespace

int main() {
    int count = 0;
    wchar_t **arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments || count < 3) {
        std::fprintf(stderr, "usage: console_probe CP PROGRAM [ARGS...]\n");
        return 2;
    }
    const UINT codePage = static_cast<UINT>(std::wcstoul(arguments[1], nullptr, 10));
    DWORD mode = 0;
    if (!GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode)) {
        std::printf("no console\n");
        return 2;
    }
    SetConsoleOutputCP(codePage);
    SetConsoleCP(codePage);
    const UINT outBefore = GetConsoleOutputCP();
    const UINT inBefore = GetConsoleCP();

    std::wstring command = quoted(arguments[2]);
    for (int i = 3; i < count; ++i)
        command += L" " + quoted(arguments[i]);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
        std::printf("cannot start the program: error %lu\n", GetLastError());
        return 2;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    std::printf("\nacp=%u oemcp=%u before=%u/%u after=%u/%u exit=%lu\n", GetACP(), GetOEMCP(),
                outBefore, inBefore, GetConsoleOutputCP(), GetConsoleCP(), exitCode);
    std::fflush(stdout);
    return 0;
}
