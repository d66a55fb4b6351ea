// A network serial server's own words: some servers (ser2net) write a line of text and close
// the connection when they cannot open their device. Text where the register's bytes should be
// is told apart here, so it is shown as the server's, not read as the register's answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace tarvel {

inline constexpr std::size_t kLongestServerText = 1024;

// True when `bytes` could be the start of such a text: printable ASCII, line ends and UTF-8,
// with at least two letters, and no longer than a server's line (kLongestServerText): more text
// than that is the line's own traffic, a flood of letters say. (An unfinished UTF-8 sequence at
// the end may still be completed.)
bool looksLikeServerText(const std::deque<std::uint8_t> &bytes);

// The text as one line, trimmed and shortened; empty when `bytes` are no such text (nor when
// they are longer than a server's line).
std::string serverWords(const std::deque<std::uint8_t> &bytes);

} // namespace tarvel
