// Checking the tool's line settings as the pseudo-terminal reports them.
#include "line_settings.h"

#include <utility>

namespace sim {

std::optional<speed_t> speedConstant(unsigned long bitsPerSecond) {
    static constexpr std::pair<unsigned long, speed_t> speeds[] = {
        {50, B50},       {75, B75},         {110, B110},       {134, B134},       {150, B150},
        {200, B200},     {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
        {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
        {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
    };
    for (auto [bps, constant] : speeds)
        if (bps == bitsPerSecond) return constant;
    return std::nullopt;
}

bool lineSetForRegister(const termios &settings, speed_t speed) {
    if (cfgetospeed(&settings) != speed) return false;
    if ((settings.c_cflag & CSIZE) != CS8) return false;
    if (settings.c_cflag & (PARENB | CSTOPB)) return false;
    if (settings.c_lflag & (ICANON | ECHO | ISIG)) return false;
    if (settings.c_oflag & OPOST) return false;
    // ISTRIP would cut every reply byte to seven bits, so the line would not be binary.
    if (settings.c_iflag & (IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP)) return false;
    return true;
}

} // namespace sim
