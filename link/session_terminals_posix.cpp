// Whether a terminal is some session's controlling terminal, from the process table in /proc:
// the kernel tells a session only to the terminal's own session (TIOCGSID), so another user's
// shell on /dev/pts/N is found by the terminal each process names as its own.
#include "link/device_check.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <string>

namespace tarvel {
namespace {

// Field 7 of /proc/PID/stat, tty_nr: the process's controlling terminal, minor number in bits
// 31-20 and 7-0, major in bits 15-8; 0 for none. The fields are counted from behind the
// command's name, whose closing parenthesis is the last in the line (the name may hold any).
bool controllingTerminal(const std::string &statPath, unsigned &major, unsigned &minor) {
    const int fd = ::open(statPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[1024];
    const ssize_t got = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (got <= 0) return false;
    const std::string line(buffer, static_cast<std::size_t>(got));
    const std::size_t name = line.rfind(')');
    if (name == std::string::npos) return false;
    // state, ppid, pgrp, session, tty_nr
    const char *at = line.c_str() + name + 1;
    unsigned long value = 0;
    for (int field = 0; field < 5; ++field) {
        while (*at == ' ')
            ++at;
        if (field == 0) {
            if (*at == '\0') return false;
            ++at;
            continue;
        }
        char *end = nullptr;
        value = std::strtoul(at, &end, 10);
        if (end == at) return false;
        at = end;
    }
    major = static_cast<unsigned>((value >> 8) & 0xfff);
    minor = static_cast<unsigned>((value & 0xff) | ((value >> 12) & 0xfff00));
    return value != 0;
}

} // namespace

bool isSessionTerminal(dev_t device, const std::string &procRoot) {
    DIR *folder = ::opendir(procRoot.c_str());
    if (!folder) return false;
    bool held = false;
    while (const dirent *entry = ::readdir(folder)) {
        if (!std::isdigit(static_cast<unsigned char>(entry->d_name[0]))) continue;
        unsigned major = 0, minor = 0;
        if (controllingTerminal(procRoot + "/" + entry->d_name + "/stat", major, minor) &&
            ::makedev(major, minor) == device) {
            held = true;
            break;
        }
    }
    ::closedir(folder);
    return held;
}

} // namespace tarvel
