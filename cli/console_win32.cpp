// The console on Windows: UTF-16 in and out through the console's own calls, its code pages left
// alone; text redirected to a file or pipe in the code page cmd's own tools write.
#include "cli/console.h"

#include <windows.h>

#include "platform/win32_text.h"

#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cwchar>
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

// The system locale's OEM code page. GetOEMCP cannot tell it: the manifest makes UTF-8 this
// program's ANSI and OEM code page alike (Windows 10 1903 and later).
UINT systemOemCodePage() {
    wchar_t digits[8] = {};
    if (GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTCODEPAGE, digits, 8) > 0) {
        const UINT codePage = static_cast<UINT>(std::wcstoul(digits, nullptr, 10));
        if (codePage != 0 && codePage != CP_OEMCP) return codePage;
    }
    return GetOEMCP();
}

// The code page of redirected text for an --encoding word; 0 keeps the UTF-8 bytes and "\n".
UINT codePageFor(const std::string &encoding) {
    if (encoding == "utf-8") return 0;
    if (encoding == "cp1251") return 1251;
    if (encoding == "cp866") return 866;
    // cmd's tools write in the console's output code page; a program without a console (a
    // service, a scheduled task) has none, and the OEM code page is what a console would have.
    const UINT console = GetConsoleOutputCP();
    return console != 0 ? console : systemOemCodePage();
}

// UTF-8 text in `codePage` with each "\n" made CR LF. Without a byte for a character Windows
// writes its close plain form where it knows one, else its default character, '?'.
std::string inCodePage(std::string_view utf8, UINT codePage) {
    const std::wstring wide = platform::wideFromUtf8(utf8);
    std::wstring lines;
    lines.reserve(wide.size() + wide.size() / 16);
    for (const wchar_t c : wide) {
        if (c == L'\n') lines += L'\r';
        lines += c;
    }
    if (lines.empty()) return {};
    const int units = static_cast<int>(lines.size());
    const int size =
        WideCharToMultiByte(codePage, 0, lines.data(), units, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return platform::utf8FromWide(lines); // a code page Windows cannot write
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(codePage, 0, lines.data(), units, bytes.data(), size, nullptr, nullptr);
    return bytes;
}

// std::cout's and std::cerr's buffer while they go to a file or pipe: the UTF-8 text in the
// chosen code page, written through the C stream so that a failed write is seen at the end.
class CodePageBuffer : public std::streambuf {
public:
    CodePageBuffer(std::FILE *file, UINT codePage) : file_(file), codePage_(codePage) {
        setp(buffer_, buffer_ + kSize);
    }

    void setCodePage(UINT codePage) {
        sync();
        codePage_ = codePage;
    }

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
        const std::size_t length = static_cast<std::size_t>(pptr() - pbase());
        // A letter cut between two writes waits to be converted whole.
        const std::size_t ready =
            codePage_ == 0 ? length : length - unfinishedTail(buffer_, length);
        bool written = true;
        if (ready > 0) {
            const std::string bytes = codePage_ == 0
                                          ? std::string(buffer_, ready)
                                          : inCodePage(std::string_view(buffer_, ready), codePage_);
            written = std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size() &&
                      std::fflush(file_) == 0;
        }
        std::char_traits<char>::move(buffer_, buffer_ + ready, length - ready);
        setp(buffer_, buffer_ + kSize);
        pbump(static_cast<int>(length - ready));
        return written ? 0 : -1;
    }

private:
    static constexpr std::size_t kSize = 4096;
    std::FILE *file_;
    UINT codePage_;
    char buffer_[kSize];
};

CodePageBuffer *redirectedOutput = nullptr;
CodePageBuffer *redirectedError = nullptr;
// What writeToStandardError writes redirected text in; read from the console's control thread.
std::atomic<UINT> errorCodePage{0};

// Never destroyed: the streams flush into their buffers while the program ends.
void attachStream(std::ostream &stream, DWORD which, std::FILE *file, CodePageBuffer *&redirected) {
    const HANDLE handle = GetStdHandle(which);
    if (isConsole(handle)) {
        stream.rdbuf(new ConsoleBuffer(handle));
        return;
    }
    redirected = new CodePageBuffer(file, codePageFor("auto"));
    stream.rdbuf(redirected);
}

} // namespace

void prepareConsole() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY); // "\n" stays "\n", as on every other platform
    _setmode(_fileno(stderr), _O_BINARY);
    std::cout.flush();
    std::cerr.flush();
    attachStream(std::cout, STD_OUTPUT_HANDLE, stdout, redirectedOutput);
    attachStream(std::cerr, STD_ERROR_HANDLE, stderr, redirectedError);
    if (redirectedError) errorCodePage = codePageFor("auto");
}

void chooseRedirectedEncoding(const std::string &encoding, bool standardOutputIsText) {
    const UINT codePage = codePageFor(encoding);
    if (redirectedOutput) {
        std::cout.flush();
        redirectedOutput->setCodePage(standardOutputIsText ? codePage : 0);
    }
    if (redirectedError) {
        std::cerr.flush();
        redirectedError->setCodePage(codePage);
        errorCodePage = codePage;
    }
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
    const UINT codePage = errorCodePage;
    const std::string bytes =
        codePage == 0 ? std::string(text, length) : inCodePage({text, length}, codePage);
    DWORD written = 0;
    WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

} // namespace tarvel::cli
