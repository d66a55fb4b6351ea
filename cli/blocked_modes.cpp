// Which modes block sales. The mode byte's low digit is the mode, its high digit the sub-mode.
// Every mode an operator enters on purpose (registration, reports, programming, the fiscal
// memory's and the journal's reports) ends by itself or at the operator's key, and so does a
// service task a technician started (17 table reset, 27 test run, 37 time entry, 47 test mode
// of a technological register). These do not, and the register takes no sale meanwhile:
//
//   57  date entry after the core was replaced        — waits for a technician
//   67  time entry after the core was replaced        — waits for a technician
//   77  initial set-up of the register                — waits for a technician
//   87  waits for confirmation of clearing the tables — waits for a technician
//   97  memories of different registers               — needs service
//   A7  register not initialised                      — needs service
//   B7  locked: a date earlier than the fiscal memory's last record was entered
//   C7  waits for the date to be confirmed at the register's keyboard
//   D7  waits for the summer/winter time notice to be confirmed at the keyboard
//   E7  locked after a fault of the electronic journal (ЭКЛЗ)
#include "cli/blocked_modes.h"

namespace tarvel::cli {

bool modeBlocksSales(int mode) {
    switch (mode) {
    case 0x57:
    case 0x67:
    case 0x77:
    case 0x87:
    case 0x97:
    case 0xA7:
    case 0xB7:
    case 0xC7:
    case 0xD7:
    case 0xE7:
        return true;
    default:
        return false;
    }
}

} // namespace tarvel::cli
