// Runs the built tarvel-cli (or a shell around it) for a test: its arguments, its own
// environment (port folder, settings folder), standard input fed from a string, standard output
// and error collected (or standard output sent to a file, or closed), and signals sent to it,
// or to its own process group as a terminal's Ctrl+C is, while it runs.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/test_paths.h"
#include <chrono>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

extern char **environ;

namespace tarvel::testing {

// Where the child's standard output goes, when not to the pipe the test reads.
struct StandardOutput {
    enum class Kind { Pipe, File, Closed };
    Kind kind = Kind::Pipe;
    std::string path; // for File
};

struct CliResult {
    int status = -1; // exit status, or 128 + the signal it died of
    std::string out;
    std::string err;
};

class CliProcess {
public:
    // `env`: variables to set (a nullopt value removes the variable) on top of this process's.
    // `program`: the executable to start instead of tarvel-cli (a shell for a loop of runs).
    CliProcess(const std::vector<std::string> &arguments,
               const std::map<std::string, std::optional<std::string>> &env,
               const std::string &input = {}, const StandardOutput &output = {},
               const std::string &program = tarvel::testing::paths::cli) {
        std::map<std::string, std::string> variables;
        for (char **entry = environ; *entry; ++entry) {
            std::string text = *entry;
            const auto eq = text.find('=');
            if (eq != std::string::npos) variables[text.substr(0, eq)] = text.substr(eq + 1);
        }
        for (const auto &[name, value] : env) {
            if (value)
                variables[name] = *value;
            else
                variables.erase(name);
        }
        std::vector<std::string> envText;
        for (const auto &[name, value] : variables)
            envText.push_back(name + "=" + value);
        std::vector<char *> envp;
        for (std::string &text : envText)
            envp.push_back(text.data());
        envp.push_back(nullptr);

        std::string binary = program;
        std::vector<std::string> args = arguments;
        std::vector<char *> argv{binary.data()};
        for (std::string &argument : args)
            argv.push_back(argument.data());
        argv.push_back(nullptr);

        int in[2], out[2], err[2];
        if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC))
            throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        switch (output.kind) {
        case StandardOutput::Kind::Pipe:
            posix_spawn_file_actions_adddup2(&actions, out[1], 1);
            break;
        case StandardOutput::Kind::File:
            posix_spawn_file_actions_addopen(&actions, 1, output.path.c_str(), O_WRONLY, 0);
            break;
        case StandardOutput::Kind::Closed:
            posix_spawn_file_actions_addclose(&actions, 1);
            break;
        }
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        // A process group of its own, so that a signal to the group reaches it and its
        // children only, as a terminal sends Ctrl+C to its foreground job.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        const int failed =
            posix_spawnp(&pid_, binary.c_str(), &actions, &attributes, argv.data(), envp.data());
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        close(err[1]);
        if (failed != 0) throw std::runtime_error("cannot start " + binary);
        // A receipt is small: it fits the pipe, so writing it all at once never blocks.
        if (!input.empty() &&
            write(in[1], input.data(), input.size()) != static_cast<ssize_t>(input.size()))
            throw std::runtime_error("cannot feed standard input");
        close(in[1]);
        outFd_ = out[0];
        errFd_ = err[0];
    }
    ~CliProcess() {
        if (pid_ > 0) {
            kill(-pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (outFd_ >= 0) close(outFd_);
        if (errFd_ >= 0) close(errFd_);
    }
    CliProcess(const CliProcess &) = delete;
    CliProcess &operator=(const CliProcess &) = delete;

    void signal(int number) const { kill(pid_, number); }
    pid_t pid() const { return pid_; }
    // To the whole process group, as Ctrl+C in a terminal.
    void signalGroup(int number) const { kill(-pid_, number); }

    // Reads its output until standard error holds `text`; false after `ms` without it.
    bool waitForError(const std::string &text, int ms = 10000) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (result_.err.find(text) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                giveUp - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !pump(static_cast<int>(left.count()))) return false;
        }
        return true;
    }

    // Collects everything until it exits; kills it after `ms`.
    CliResult finish(int ms = 60000) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (outFd_ >= 0 || errFd_ >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                giveUp - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                kill(-pid_, SIGKILL);
                break;
            }
            pump(static_cast<int>(left.count()));
        }
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        result_.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return result_;
    }

private:
    // One wait for output; false when both streams have ended.
    bool pump(int ms) {
        pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
        if (outFd_ < 0 && errFd_ < 0) return false;
        if (poll(fds, 2, ms) <= 0) return true;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                (i == 0 ? result_.out : result_.err).append(buffer, static_cast<std::size_t>(n));
            } else {
                close(fds[i].fd);
                (i == 0 ? outFd_ : errFd_) = -1;
            }
        }
        return true;
    }

    pid_t pid_ = -1;
    int outFd_ = -1;
    int errFd_ = -1;
    CliResult result_;
};

} // namespace tarvel::testing
