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
};

} // namespace sim
