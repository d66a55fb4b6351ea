// Runs tarvel-sim for a test: starts it on a port folder of its own (or a shared one), waits
// until it says the port is published, reads back its byte trace and receipt tape, and stops it
// on destruction.
//
//     SimProcess sim({"--name", "COM1", "--speed", "9600"});
//     ... open sim.portPath() (or set TARVEL_PORT_DIR to sim.portDir()) ...
//     EXPECT_EQ(sim.bytesReceived(), expectedBytes);
//
// Several simulators can share one folder: SimProcess second({"--name", "COM2"}, first.portDir()).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/test_paths.h"

namespace tarvel::testing {

struct TraceEntry {
    enum class Direction { Received, Sent }; // seen from the simulator: Received came from the tool
    double seconds;
    Direction direction;
    std::uint8_t byte;
};

class SimProcess {
public:
    // `options` are the simulator's own options. --name defaults to COM1; --port-dir, --trace,
    // --tape and --ready-fd are supplied here unless given. Throws std::runtime_error when the
    // simulator does not start (bad options, or no "ready" within the start-up time).
    explicit SimProcess(std::vector<std::string> options = {}, std::string portDir = {}) {
        workDir_ = makeTempDir("tarvel-sim-");
        if (!takeOption(options, "--port-dir", portDir_)) {
            if (portDir.empty()) {
                portDir_ = makeTempDir("tarvel-ports-");
                ownsPortDir_ = true;
            } else {
                portDir_ = portDir;
            }
            options.insert(options.end(), {"--port-dir", portDir_});
        }
        if (!takeOption(options, "--name", name_)) {
            name_ = "COM1";
            options.insert(options.end(), {"--name", name_});
        }
        if (!takeOption(options, "--trace", tracePath_)) {
            tracePath_ = workDir_ + "/trace.txt";
            options.insert(options.end(), {"--trace", tracePath_});
        }
        if (!takeOption(options, "--tape", tapePath_)) {
            tapePath_ = workDir_ + "/tape.txt";
            options.insert(options.end(), {"--tape", tapePath_});
        }
        try {
            start(options);
        } catch (...) {
            removeTempDirs();
            throw;
        }
    }

    ~SimProcess() {
        stop();
        removeTempDirs();
    }
    SimProcess(const SimProcess &) = delete;
    SimProcess &operator=(const SimProcess &) = delete;

    static std::string binaryPath() { return paths::sim; }

    const std::string &portDir() const { return portDir_; }
    const std::string &name() const { return name_; }
    std::string portPath() const { return portDir_ + "/" + name_; }
    const std::string &tracePath() const { return tracePath_; }
    const std::string &tapePath() const { return tapePath_; }
    pid_t pid() const { return process_.pid(); }
    bool running() const { return process_.running(); }

    void sendSignal(int number) const { process_.signal(number); }

    // SIGTERM, then waits for the exit (SIGKILL after a generous time). Gives the exit status,
    // or 128 + the signal when it died of one; -1 when it had already been stopped.
    int stop() { return process_.terminate(); }

    std::vector<TraceEntry> readTrace() const {
        std::vector<TraceEntry> entries;
        std::ifstream in(tracePath_);
        std::string line;
        while (std::getline(in, line)) {
            double seconds = 0;
            char direction[3] = {};
            unsigned byte = 0;
            if (std::sscanf(line.c_str(), "%lf %2s %x", &seconds, direction, &byte) != 3) continue;
            entries.push_back({seconds,
                               std::string(direction) == "RX" ? TraceEntry::Direction::Received
                                                              : TraceEntry::Direction::Sent,
                               static_cast<std::uint8_t>(byte)});
        }
        return entries;
    }
    // Every byte the simulator took off the line, in order.
    std::vector<std::uint8_t> bytesReceived() const {
        return bytesOf(TraceEntry::Direction::Received);
    }
    // Every byte the simulator put on the line, in order.
    std::vector<std::uint8_t> bytesSent() const { return bytesOf(TraceEntry::Direction::Sent); }

    // The receipt tape, one entry per printed line.
    std::vector<std::string> tapeLines() const {
        std::vector<std::string> lines;
        std::ifstream in(tapePath_);
        std::string line;
        while (std::getline(in, line))
            lines.push_back(line);
        return lines;
    }

    // Polls `condition` until it holds or `ms` have passed; true when it held.
    static bool waitUntil(const std::function<bool()> &condition, int ms = 5000) {
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > giveUp) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

private:
    void removeTempDirs() {
        std::error_code ignored;
        std::filesystem::remove_all(workDir_, ignored);
        if (ownsPortDir_) std::filesystem::remove_all(portDir_, ignored);
    }

    static std::string makeTempDir(const char *prefix) {
        const char *base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "XXXXXX";
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
        return pattern;
    }

    static bool takeOption(const std::vector<std::string> &options, const std::string &name,
                           std::string &value) {
        for (std::size_t i = 0; i + 1 < options.size(); ++i)
            if (options[i] == name) {
                value = options[i + 1];
                return true;
            }
        return false;
    }

    void start(std::vector<std::string> options) {
        int ready[2];
        if (pipe2(ready, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        // The child finds the pipe's write end under a number the parent does not use for it,
        // so dup2 gives it a copy without close-on-exec.
        int childFd = ready[1] == 3 ? 4 : 3;
        options.insert(options.end(), {"--ready-fd", std::to_string(childFd)});

        const std::string binary = binaryPath();
        const int failed =
            process_.spawn(binary, options, [&](posix_spawn_file_actions_t &actions) {
                posix_spawn_file_actions_adddup2(&actions, ready[1], childFd);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
                // A terminal the test holds open without close-on-exec must not stay open in
                // the simulator too, or closing it would not hang it up.
                posix_spawn_file_actions_addclosefrom_np(&actions, childFd + 1);
#endif
            });
        close(ready[1]);
        if (failed != 0) {
            close(ready[0]);
            throw std::runtime_error("cannot start " + binary);
        }

        // Ready when it says so on the pipe; a simulator that dies or closes the pipe first ends
        // the wait at once.
        std::string said;
        const auto saidReady = [&] {
            pollfd readable{ready[0], POLLIN, 0};
            char buffer[32];
            ssize_t n = 0;
            while (poll(&readable, 1, 0) > 0 && (n = read(ready[0], buffer, sizeof buffer)) > 0)
                said.append(buffer, static_cast<std::size_t>(n));
            return said.find("ready\n") != std::string::npos;
        };
        const auto readiness = process_.awaitReady(saidReady, std::chrono::seconds(30), ready[0]);
        close(ready[0]);
        if (readiness != ChildProcess::Readiness::Ready) {
            const int status =
                readiness == ChildProcess::Readiness::Ended ? process_.lastExit() : stop();
            throw std::runtime_error("tarvel-sim did not become ready (exit status " +
                                     std::to_string(status) + ")");
        }
    }

    std::vector<std::uint8_t> bytesOf(TraceEntry::Direction direction) const {
        std::vector<std::uint8_t> bytes;
        for (const TraceEntry &entry : readTrace())
            if (entry.direction == direction) bytes.push_back(entry.byte);
        return bytes;
    }

    std::string workDir_;
    std::string portDir_;
    bool ownsPortDir_ = false;
    std::string name_;
    std::string tracePath_;
    std::string tapePath_;
    ChildProcess process_;
};

} // namespace tarvel::testing
