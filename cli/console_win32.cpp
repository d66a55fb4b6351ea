// The console on Windows: UTF-16 in and out through the console's own calls, its code pages left
// alone.
#include "cli/console.h"

#include <windows.h>

#include "platform/win32_text.h"

#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <iostream>
#include <streambuf>

#include "printing/sample_file.h"

namespace tarvel::cli {

namespace {

bool isConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

// How many bytes at the end of `text` begin a UTF-8 sequence that is not complete yet: they wait
// for the next write, so a letter cut between two writes still shows as itself.
std::size_t unfinishedTail(const char *text, std::size_t length) {
    for (std::size_t back = 1; back <= 3 && back <= length; ++back) {
        const auto byte = static_cast<unsigned char>(text[length - back]);
        if ((byte & 0xC0) == 0x80) continue; // a continuation byte: look further back
        const std::size_t needed = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return needed > back ? back : 0;
    }
    return 0;
}

void writeConsole(HANDLE console, const char *text, std::size_t length) {
    const std::wstring units = platform::wideFromUtf8(std::string_view(text, length));
    std::size_t done = 0;
    while (done < units.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(units.size() - done, 8192));
        DWORD written = 0;
        if (!WriteConsoleW(console, units.data() + done, chunk, &written, nullptr) || written == 0)
            return;
        done += written;
    }
}

// std::cout's and std::cerr's buffer while they show on a console.
class ConsoleBuffer : public std::streambuf {
public:
    explicit ConsoleBuffer(HANDLE console) : console_(console) { setp(buffer_, buffer_ + kSize); }

protected:
    int_type overflow(int_type c) override {
        if (sync() != 0) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }

    int sync() override {
        std::size_t length = static_cast<std::size_t>(pptr() - pbase());
        const std::size_t shown = length - unfinishedTail(buffer_, length);
        writeConsole(console_, buffer_, shown);
        std::char_traits<char>::move(buffer_, buffer_ + shown, length - shown);
        setp(buffer_, buffer_ + kSize);
        pbump(static_cast<int>(length - shown));
        return 0;
    }

private:
    static constexpr std::size_t kSize = 4096;
    HANDLE console_;
    char buffer_[kSize];
};

void attachConsole(std::ostream &stream, DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    if (!isConsole(handle)) return;
    // Never destroyed: the streams flush into it while the program ends.
    stream.rdbuf(new ConsoleBuffer(handle));
}

} // namespace

void prepareConsole() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY); // "\n" stays "\n", as on every other platform
    _setmode(_fileno(stderr), _O_BINARY);
    std::cout.flush();
    std::cerr.flush();
    attachConsole(std::cout, STD_OUTPUT_HANDLE);
    attachConsole(std::cerr, STD_ERROR_HANDLE);
}

std::vector<std::string> commandLineArguments(int argc, char **argv) {
    int count = 0;
    wchar_t **arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments) return std::vector<std::string>(argv + (argc > 0), argv + argc);
    std::vector<std::string> list;
    for (int i = 1; i < count; ++i)
        list.push_back(platform::utf8FromWide(arguments[i]));
    LocalFree(arguments);
    return list;
}

ConsoleInput readConsoleInput(std::string &text, std::string &error) {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (!isConsole(input)) return ConsoleInput::NotAConsole;
    std::wstring typed;
    wchar_t chunk[1024];
    for (;;) {
        DWORD got = 0;
        if (!ReadConsoleW(input, chunk, 1024, &got, nullptr)) {
            error = "Не удалось прочитать ввод с консоли";
            return ConsoleInput::Failed;
        }
        if (got == 0) break;
        typed.append(chunk, got);
        // Ctrl+Z ends the text, as it ends a file typed into the console.
        if (const std::size_t end = typed.find(L'\x1A'); end != std::wstring::npos) {
            typed.resize(end);
            break;
        }
        if (typed.size() > kSampleFileLimit) {
            error = "Стандартный ввод слишком велик для образца чека";
            return ConsoleInput::Failed;
        }
    }
    text = platform::utf8FromWide(std::wstring_view(typed.data(), typed.size()));
    return ConsoleInput::Read;
}

void writeToStandardError(const char *text, std::size_t length) {
    const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
    if (isConsole(handle)) {
        writeConsole(handle, text, length);
        return;
    }
    DWORD written = 0;
    WriteFile(handle, text, static_cast<DWORD>(length), &written, nullptr);
}

} // namespace tarvel::cli
