// Debian's prometheus-node-exporter for a test: started on a free loopback port with only the
// textfile collector reading a folder of the test's, scraped over HTTP, stopped on destruction.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>

#include "support/child_process.h"
#include "support/loopback.h"

namespace tarvel::testing {

class NodeExporterProcess {
public:
    static constexpr const char *kBinary = "/usr/bin/prometheus-node-exporter";

    // Throws std::runtime_error when it does not come up (after a few tries for a free port).
    NodeExporterProcess(const std::string &textfileDir, const std::string &logPath) {
        for (int attempt = 0; attempt < 5 && !process_.running(); ++attempt) {
            port_ = freeLoopbackPort();
            start(textfileDir, logPath);
            // Ready when it listens on its port itself; it ends at once when another program
            // took the port since we picked it, and the next try picks another.
            const auto listening = [this] { return listensOnLoopback(process_.pid(), port_); };
            if (process_.awaitReady(listening, std::chrono::seconds(30)) !=
                ChildProcess::Readiness::Ready)
                process_.terminate(std::chrono::seconds(10));
        }
        if (!process_.running())
            throw std::runtime_error("node_exporter did not come up; see " + logPath);
    }

    // The body of GET /metrics; nullopt when the request fails.
    std::optional<std::string> scrape() const {
        const int fd = connectToLoopback(port_);
        if (fd < 0) return std::nullopt;
        const std::string request = "GET /metrics HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
        std::string response;
        if (write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
            pollfd readable{fd, POLLIN, 0};
            char buffer[8192];
            while (poll(&readable, 1, 10000) > 0) {
                const ssize_t n = read(fd, buffer, sizeof buffer);
                if (n <= 0) break;
                response.append(buffer, static_cast<std::size_t>(n));
            }
        }
        close(fd);
        const auto body = response.find("\r\n\r\n");
        if (!response.starts_with("HTTP/1.") || response.find(" 200 ") != response.find(' ') ||
            body == std::string::npos)
            return std::nullopt;
        return response.substr(body + 4);
    }

private:
    void start(const std::string &textfileDir, const std::string &logPath) {
        process_.spawn(kBinary,
                       {"--web.listen-address=127.0.0.1:" + std::to_string(port_),
                        "--collector.disable-defaults", "--collector.textfile",
                        "--collector.textfile.directory=" + textfileDir,
                        "--web.disable-exporter-metrics"},
                       [&logPath](posix_spawn_file_actions_t &actions) {
                           posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(),
                                                            O_WRONLY | O_CREAT | O_APPEND, 0644);
                           posix_spawn_file_actions_adddup2(&actions, 1, 2);
                       });
    }

    ChildProcess process_;
    int port_ = 0;
};

} // namespace tarvel::testing
