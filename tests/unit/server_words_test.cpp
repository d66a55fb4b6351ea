// A network server's line of text told apart from the register's bytes, and the system's
// reasons in the tool's own words whatever the machine's language.
#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdint>
#include <deque>
#include <string>

#include "link/server_words.h"
#include "platform/error_number_text.h"

namespace tarvel {
namespace {

std::deque<std::uint8_t> bytesOf(const std::string &text) {
    return {text.begin(), text.end()};
}

TEST(ServerWords, TextBeforeACloseIsTheServersWordsAndTheRegistersBytesAreNot) {
    struct Case {
        std::string what;
        std::string bytes;
        bool looksLikeText; // while more may come
        std::string words;  // once the server has closed; empty: no words
    };
    const Case cases[] = {
        {"ser2net's refusal", "Device open failure: Value or file not found\r\n", true,
         "Device open failure: Value or file not found"},
        {"lines joined, blanks squeezed", "  Port busy\r\n\r\n  try later \n", true,
         "Port busy try later"},
        {"UTF-8 words", "Порт занят: busy\r\n", true, "Порт занят: busy"},
        {"an unfinished UTF-8 letter may still come", "No \xD0", true, ""},
        {"the register's ACK", "\x06", false, ""},
        {"a reply frame", std::string("\x02\x05\x00\x11\x22", 5), false, ""},
        {"a stray letter is no text", "D", false, ""},
        {"Windows-1251 letters are no UTF-8", "\xCF\xEE\xF0\xF2 ok", false, ""},
        {"text with a control byte in it", "Device\x03 gone", false, ""},
        {"a flood of letters is the line's traffic", std::string(kLongestServerText + 1, 'U'),
         false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(looksLikeServerText(bytesOf(c.bytes)), c.looksLikeText);
        EXPECT_EQ(serverWords(bytesOf(c.bytes)), c.words);
    }
}

TEST(ServerWords, ALongSpeechIsCutOnALetterBoundary) {
    std::string speech = "abc"; // so the two-byte letters start at odd places
    for (int i = 0; i < 200; ++i)
        speech += "ж";
    const std::string words = serverWords(bytesOf(speech));
    ASSERT_LT(words.size(), speech.size());
    EXPECT_EQ(words.substr(words.size() - 3), "…");
    const std::string kept = words.substr(0, words.size() - 3);
    EXPECT_EQ((kept.size() - 3) % 2, 0u) << "a letter was cut in two";
}

TEST(ErrorNumberText, TheReasonsTheOperatorReadsAreTheToolsOwnRussianWords) {
    // The C library's words follow the machine's language; the tool's do not.
    std::setlocale(LC_ALL, "C");
    const std::pair<int, const char *> cases[] = {
        {ECONNREFUSED, "в соединении отказано"},
        {ECONNRESET, "соединение сброшено"},
        {ETIMEDOUT, "время ожидания истекло"},
        {ENOENT, "нет такого файла или папки"},
        {EACCES, "доступ запрещён"},
        {ENODEV, "нет такого устройства"},
        {EBUSY, "устройство занято"},
        {EHOSTUNREACH, "узел недоступен"},
    };
    for (const auto &[error, words] : cases) {
        SCOPED_TRACE(error);
        EXPECT_EQ(platform::errorNumberText(error), words);
        EXPECT_NE(platform::systemErrorNumberText(error), words);
    }
}

} // namespace
} // namespace tarvel
