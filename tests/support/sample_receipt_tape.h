// What the register's tape shows once the window's sample receipt, as the window first shows
// it, is printed: tarvel-sim's tape lines ("style | text"), blanks at a line's end left off
// (tapeLineTrimmed). Header only: the Windows window's tests read it too.
#pragma once

#include <string>
#include <vector>

namespace tarvel::testing {

inline const std::vector<std::string> kSampleReceiptTape = {
    "plain  |           ООО \"ОБРАЗЕЦ\"",
    "plain  | ~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~",
    "plain  |   1                     _1200.00",
    "bold   | ИТОГ        _1200.00",
    "plain  | ДОК. 00123456",
    "plain  | #1234         K30 06-08-10 15:11",
    "plain  | ИНН         0123456789",
    "fiscal | ^ККМ С <ФП>             1234567^",
    "plain  |                 ЭКЛЗ 0123456789",
    "plain  |                 00000001 #012345",
    "double |          СПАСИБО",
    "double |       ЗА ПОКУПКУ!",
    "plain  |",
    "plain  |",
    "plain  |",
    "plain  |",
    "plain  |",
    "plain  |",
    "plain  |",
    "plain  |",
};

// A tape line as the list above has it: the blanks that pad it to the tape's width left off.
inline std::string tapeLineTrimmed(std::string line) {
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

} // namespace tarvel::testing
