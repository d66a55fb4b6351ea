// The register's end of a pseudo-terminal, published under a port name as a symlink to the
// slave so the tool opens it like a serial port.
#pragma once

#include <string>

namespace sim {

class PublishedPty {
public:
    PublishedPty(std::string portDir, std::string name);
    ~PublishedPty();
    PublishedPty(const PublishedPty &) = delete;
    PublishedPty &operator=(const PublishedPty &) = delete;

    int master() const { return master_; }
    // Readable when the tool's side opened or closed the terminal; then call noticeOpeners().
    int openerEvents() const { return openerWatch_; }
    // Takes in the opens and closes seen so far. When the last opener other than ourselves
    // has closed, the terminal's exclusive flag is cleared: a tool that was killed could not
    // clear it, and our own end keeps the terminal, and so the flag, alive.
    void noticeOpeners();
    const std::string &slavePath() const { return slavePath_; }
    const std::string &linkPath() const { return linkPath_; }

    // The register goes away (the tool's open port hangs up) and comes back on a fresh
    // pseudo-terminal under the same name, so the tool's next connect reaches it.
    void replace();

private:
    void openAndPublish();
    void closeBoth();

    std::string portDir_;
    std::string linkPath_;
    std::string slavePath_;
    int master_ = -1;
    // Held open for the whole run so the master never reads as hung up while the tool has the
    // port closed, and the tool's line settings stay on the terminal between its opens.
    int ownSlave_ = -1;
    // Opens and closes of the slave by anyone but ourselves (inotify), and how many are open.
    int openerWatch_ = -1;
    int openers_ = 0;
};

} // namespace sim
