// A caption's Alt+letter: the letter after its '&' (Qt and Win32 both read it so). The texts a
// start button takes while its exchange runs carry the same letter, so Alt+letter stops what
// it started.
#pragma once

#include <string>

namespace tarvel {

// The letter after the caption's single '&' (UTF-8); empty when it has none. "&&" is a '&'.
std::string mnemonicLetter(const std::string &caption);

// `text` with a '&' before its first `letter`, in either case (Cyrillic or Latin); unchanged
// when `letter` is empty or not in it.
std::string withMnemonic(const std::string &text, const std::string &letter);

} // namespace tarvel
