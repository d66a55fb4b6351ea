// The text a print job may send: every line in the register's code page, and nothing the
// operator did not write. A character Windows-1251 has no byte for, a control character, or one
// whose byte (0x80–0xBF) the register prints as another sign, stops the whole job before the
// port is opened; no stand-in is ever printed, since "?" at the start of a line is the
// double-width markup and a receipt cannot be taken back.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "printing/line_markup.h"

namespace tarvel {

// The first character that keeps a text from being printed.
struct UnprintableCharacter {
    int line = 0;   // from 1
    int column = 0; // from 1, in characters (a surrogate pair is one)
    char32_t character = 0;
    bool control = false; // a control character; otherwise one Windows-1251 cannot write
    // Windows-1251 writes it as 0x80–0xBF, which the register prints as another sign (Ё, №, «).
    bool printedOtherwise = false;
    // How many more characters of the same kind the text holds after this one, and the
    // different ones among them in the order they come (encodePrintText fills both in), so one
    // refusal tells the operator all there is to mend.
    int moreOfItsKind = 0;
    std::vector<char32_t> otherSigns;
};

// The operator's message (UTF-8): the line, the column, the character as it looks (a control
// character and an invisible one by name alone), its name and U+XXXX, the plain form to write
// instead where one exists, how many more such characters follow and which, and that nothing
// was sent.
std::string unprintableText(const UnprintableCharacter &found);

struct PrintText {
    std::vector<std::string> lines; // Windows-1251 bytes, markup kept; empty when refused
    std::optional<UnprintableCharacter> refused;
};

// Lines as the operator wrote them, converted and checked: the first character with no
// Windows-1251 byte or that findUnprintable refuses, whichever comes first.
PrintText encodePrintText(const std::vector<std::u16string> &lines);

// The sample file keeps every character it can hold, control characters included, but one that
// Windows-1251 has no byte for would come back as "?" (at a line's start, the double-width
// markup): the first such character of `lines`, which stops the save before the file is touched.
std::optional<UnprintableCharacter> findUnsavable(const std::vector<std::u16string> &lines);
// The operator's message (UTF-8) for it: the line, the column, the character, and that the file
// was not saved.
std::string unsavableText(const UnprintableCharacter &found);

// Lines already in Windows-1251: the first byte the register must not get (control bytes, 0x98,
// which Windows-1251 leaves undefined, and the signs of 0x80–0xBF). The one check before a print
// job: the job and both front ends call it.
std::optional<UnprintableCharacter> findUnprintable(const std::vector<std::string> &cp1251Lines);
// The same for lines whose style is chosen: a column counts the markup character a bold or
// double-width line had, so it names the place in the line as the operator wrote it.
std::optional<UnprintableCharacter> findUnprintable(const std::vector<MarkedLine> &lines);
// One line, numbered `line`; `firstColumn` is the column of its first byte, for a line whose
// markup character has been taken off.
std::optional<UnprintableCharacter> findUnprintableInLine(const std::string &cp1251Line, int line,
                                                          int firstColumn = 1);

} // namespace tarvel
