// Telling a server's line of text from the register's bytes.
#include "link/server_words.h"

namespace tarvel {
namespace {

constexpr std::size_t kLongestWords = 200;

bool isLetter(std::uint8_t byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

// How long the UTF-8 sequence led by `byte` is; 0 for a byte that cannot lead one.
std::size_t sequenceLength(std::uint8_t byte) {
    if (byte < 0x80) return 1;
    if (byte >= 0xC2 && byte <= 0xDF) return 2;
    if (byte >= 0xE0 && byte <= 0xEF) return 3;
    if (byte >= 0xF0 && byte <= 0xF4) return 4;
    return 0;
}

// Whether `bytes` are text; `finished`: the text has ended, so no sequence may be cut short.
bool isText(const std::deque<std::uint8_t> &bytes, bool finished) {
    if (bytes.size() > kLongestServerText) return false;
    int letters = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::uint8_t byte = bytes[i];
        if (byte < 0x80) {
            if (byte < 0x20 && byte != '\t' && byte != '\r' && byte != '\n') return false;
            if (byte == 0x7F) return false;
            if (isLetter(byte)) ++letters;
            ++i;
            continue;
        }
        const std::size_t length = sequenceLength(byte);
        if (length == 0) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if (i + k == bytes.size()) return !finished && letters >= 2;
            if ((bytes[i + k] & 0xC0) != 0x80) return false;
        }
        i += length;
    }
    return letters >= 2;
}

} // namespace

bool looksLikeServerText(const std::deque<std::uint8_t> &bytes) {
    return isText(bytes, false);
}

std::string serverWords(const std::deque<std::uint8_t> &bytes) {
    if (!isText(bytes, true)) return {};
    std::string words;
    bool blank = false;
    for (const std::uint8_t byte : bytes) {
        if (byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n') {
            blank = !words.empty();
            continue;
        }
        if (blank) words += ' ';
        blank = false;
        words += static_cast<char>(byte);
    }
    if (words.size() > kLongestWords) {
        std::size_t cut = kLongestWords;
        while (cut > 0 && (static_cast<std::uint8_t>(words[cut]) & 0xC0) == 0x80)
            --cut;
        words = words.substr(0, cut) + "…";
    }
    return words;
}

} // namespace tarvel
