// Runs Debian's ser2net for a test, on loopback in front of a pseudo-terminal (tarvel-sim's):
// one raw TCP accepter and one telnet(rfc2217) accepter, each on a free port. Waits until both
// listen, stops it on destruction; stop() and start() again keep the same ports.
//
//     SimProcess sim;
//     Ser2netProcess server(sim.portPath());
//     port.setPortName(server.rawUrl());  // "tcp://127.0.0.1:PORT"
#pragma once

#include <fcntl.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "support/child_process.h"
#include "support/loopback.h"

namespace tarvel::testing {

class Ser2netProcess {
public:
    // `rawSettings` and `telnetSettings`: the serial line each accepter opens the device with
    // ("115200n81"); a test that proves RFC 2217 sets the line starts from a wrong one.
    // `recipe` false: connections as ser2net has them by default, which hold each byte the line
    // gives for a few character times and then gather by Nagle's rule (a benchmark compares).
    explicit Ser2netProcess(std::string device, std::string rawSettings = "115200n81",
                            std::string telnetSettings = "9600e71", bool recipe = true)
        : device_(std::move(device)), rawPort_(freeLoopbackPort()),
          telnetPort_(freeLoopbackPort()) {
        char folder[] = "/tmp/tarvel-ser2net-XXXXXX";
        if (!mkdtemp(folder)) throw std::runtime_error("mkdtemp failed");
        folder_ = folder;
        std::ofstream config(folder_ + "/ser2net.yaml");
        // The README's recipe: nodelay on the accepter and no character delay, so ser2net sends
        // each byte as the line gives it, instead of holding it for the next ones.
        const std::string tcp = recipe ? "tcp(nodelay)" : "tcp";
        // No mDNS advertisement: a test's server is nobody's business on the network, and it
        // must not matter whether the machine runs avahi.
        const std::string options =
            recipe ? "  options:\n    kickolduser: true\n    chardelay: false\n    mdns: false\n"
                   : "  options:\n    kickolduser: true\n    mdns: false\n";
        config << "%YAML 1.1\n---\n"
               << "connection: &raw\n"
               << "  accepter: " << tcp << ",127.0.0.1," << rawPort_ << "\n"
               << "  connector: serialdev," << device_ << "," << rawSettings << ",local\n"
               << options << "connection: &rfc2217\n"
               << "  accepter: telnet(rfc2217)," << tcp << ",127.0.0.1," << telnetPort_ << "\n"
               << "  connector: serialdev," << device_ << "," << telnetSettings << ",local\n"
               << options;
        config.close();
        start();
    }
    ~Ser2netProcess() {
        stop();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    Ser2netProcess(const Ser2netProcess &) = delete;
    Ser2netProcess &operator=(const Ser2netProcess &) = delete;

    static bool available() { return std::system("command -v ser2net >/dev/null 2>&1") == 0; }

    std::string rawUrl() const { return "tcp://127.0.0.1:" + std::to_string(rawPort_); }
    std::string telnetUrl() const { return "rfc2217://127.0.0.1:" + std::to_string(telnetPort_); }
    int rawPort() const { return rawPort_; }
    int telnetPort() const { return telnetPort_; }
    bool running() const { return process_.running(); }

    void start() {
        if (process_.running()) return;
        const std::string errorsPath = folder_ + "/stderr.txt";
        const int failed = process_.spawn(
            "ser2net", {"-n", "-u", "-c", folder_ + "/ser2net.yaml"},
            [&errorsPath](posix_spawn_file_actions_t &actions) {
                posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
                posix_spawn_file_actions_addopen(&actions, 2, errorsPath.c_str(),
                                                 O_WRONLY | O_CREAT | O_APPEND, 0600);
            });
        if (failed != 0) throw std::runtime_error("cannot start ser2net");
        // Ready when ser2net itself listens on both ports.
        const auto listening = [this] {
            return listensOnLoopback(process_.pid(), rawPort_) &&
                   listensOnLoopback(process_.pid(), telnetPort_);
        };
        switch (process_.awaitReady(listening, std::chrono::seconds(20))) {
        case ChildProcess::Readiness::Ready:
            return;
        case ChildProcess::Readiness::Ended:
            throw std::runtime_error("ser2net ended at start: " + errors());
        default:
            stop();
            throw std::runtime_error("ser2net did not listen: " + errors());
        }
    }

    // SIGKILL: the server vanishes at once, mid-exchange if one runs, as a pulled cable would.
    void stop() { process_.kill(); }

    std::string errors() const {
        std::ifstream in(folder_ + "/stderr.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::string device_;
    int rawPort_;
    int telnetPort_;
    std::string folder_;
    ChildProcess process_;
};

} // namespace tarvel::testing
