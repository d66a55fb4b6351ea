// The serial-line check on the device numbers and the tty subsystem link in sysfs.
#include "link/device_check.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace tarvel {
namespace {

using Kind = PortOpenFailure::Kind;

// Linux's fixed numbers: 5:0 the controlling terminal, 5:1 the console, 5:2 /dev/ptmx (opening
// it makes a new pseudo-terminal), 4:0-63 the virtual consoles (4:64 on are the built-in UARTs),
// 136-143 the pseudo-terminal slaves.
bool terminalButNoLine(unsigned major, unsigned minor) {
    return (major == 5 && minor <= 2) || (major == 4 && minor < 64);
}

bool pseudoTerminalSlave(unsigned major) {
    return major >= 136 && major <= 143;
}

constexpr const char *kSessionTerminal = kSessionTerminalText;
constexpr const char *kConsole = "это системная консоль";

std::string charNode(const std::string &sysRoot, unsigned major, unsigned minor) {
    return sysRoot + "/dev/char/" + std::to_string(major) + ":" + std::to_string(minor);
}

// The kernel's name of a character device ("ttyS0"): its sysfs node is a link to the device's
// folder, named after it.
std::string kernelName(const std::string &sysRoot, unsigned major, unsigned minor) {
    char target[PATH_MAX];
    const ssize_t n = readlink(charNode(sysRoot, major, minor).c_str(), target, sizeof target - 1);
    if (n <= 0) return {};
    std::string link(target, static_cast<std::size_t>(n));
    while (link.size() > 1 && link.back() == '/')
        link.pop_back();
    const std::size_t slash = link.rfind('/');
    return link.substr(slash == std::string::npos ? 0 : slash + 1);
}

// The terminals the kernel writes its console to, such as "tty0 ttyS0".
bool activeConsole(const std::string &sysRoot, const std::string &name) {
    if (name.empty()) return false;
    std::ifstream active(sysRoot + "/class/tty/console/active");
    std::string entry;
    while (active >> entry)
        if (entry == name) return true;
    return false;
}

enum class Subsystem { Missing, Tty, Other };

// /sys/dev/char/MAJ:MIN/subsystem is a link into the device's class or bus; a serial line's
// ends in "tty".
Subsystem sysfsSubsystem(const std::string &sysRoot, unsigned major, unsigned minor) {
    const std::string node = charNode(sysRoot, major, minor);
    struct stat info {};
    if (lstat(node.c_str(), &info) != 0) return Subsystem::Missing;
    char target[PATH_MAX];
    ssize_t n = readlink((node + "/subsystem").c_str(), target, sizeof target - 1);
    if (n <= 0) return Subsystem::Other;
    std::string link(target, static_cast<std::size_t>(n));
    while (link.size() > 1 && link.back() == '/')
        link.pop_back();
    const std::size_t slash = link.rfind('/');
    return link.substr(slash == std::string::npos ? 0 : slash + 1) == "tty" ? Subsystem::Tty
                                                                            : Subsystem::Other;
}

} // namespace

DeviceCheck checkSerialDevice(const std::string &path, const std::string &sysRoot) {
    DeviceCheck check;
    if (path.empty() || path.find('\0') != std::string::npos) {
        check.refusal = Kind::NoSuchPort;
        return check;
    }
    if (stat(path.c_str(), &check.node) != 0) {
        check.error = errno;
        check.refusal = Kind::NoSuchPort;
        return check;
    }
    // A regular file, folder or pipe is never opened, so it can be neither created nor written.
    if (!S_ISCHR(check.node.st_mode)) {
        check.refusal = Kind::NotATerminal;
        return check;
    }
    const unsigned major = ::major(check.node.st_rdev);
    const unsigned minor = ::minor(check.node.st_rdev);
    if (terminalButNoLine(major, minor)) {
        check.refusal = Kind::NotATerminal;
        if (major == 5 && minor == 0) check.reason = kSessionTerminal;
        if ((major == 5 && minor == 1) || major == 4) check.reason = kConsole;
        return check;
    }
    if (activeConsole(sysRoot, kernelName(sysRoot, major, minor))) {
        check.refusal = Kind::NotATerminal;
        check.reason = kConsole;
        return check;
    }
    switch (sysfsSubsystem(sysRoot, major, minor)) {
    case Subsystem::Tty:
        break;
    case Subsystem::Missing:
        if (!pseudoTerminalSlave(major)) check.refusal = Kind::NotATerminal;
        break;
    case Subsystem::Other:
        check.refusal = Kind::NotATerminal;
        break;
    }
    return check;
}

OpenedDevice openCheckedDevice(const std::string &path, const DeviceCheck &checked) {
    OpenedDevice opened;
    if (checked.refusal != Kind::None) {
        opened.refusal = checked.refusal;
        opened.error = checked.error;
        opened.reason = checked.reason;
        return opened;
    }
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        opened.error = error;
        if (error == EACCES || error == EPERM)
            opened.refusal = Kind::PermissionDenied;
        else if (error == EBUSY)
            opened.refusal = Kind::Busy;
        else if (error == ENOENT || error == ENXIO || error == ENODEV)
            opened.refusal = Kind::NoSuchPort;
        else
            opened.refusal = Kind::System;
        return opened;
    }
    // The very node that was checked: same device numbers, same inode on the same file system.
    struct stat info {};
    const bool same = fstat(fd, &info) == 0 && S_ISCHR(info.st_mode) &&
                      info.st_rdev == checked.node.st_rdev && info.st_dev == checked.node.st_dev &&
                      info.st_ino == checked.node.st_ino;
    if (!same || !isatty(fd)) {
        close(fd);
        opened.refusal = Kind::NotATerminal;
        return opened;
    }
    // The kernel names a session only for the asker's own controlling terminal: the operator's
    // terminal under its /dev/pts/N name, where the register's bytes would go into the shell.
    pid_t session = 0;
    if (ioctl(fd, TIOCGSID, &session) == 0) {
        close(fd);
        opened.refusal = Kind::NotATerminal;
        opened.reason = kSessionTerminal;
        return opened;
    }
    opened.fd = fd;
    return opened;
}

} // namespace tarvel
