// The simulator's command line: where it publishes its port, how the register answers, and
// what it breaks on purpose.
#pragma once

#include "faults.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sim {

// What the register says to a presence probe.
struct ProbeReply {
    bool silent = false;
    std::uint8_t byte = 0x06;
};

struct SimOptions {
    std::string portDir;
    std::string name;
    unsigned long speed = 115200;
    std::string tapePath;     // empty: the tape goes to stdout
    std::string tracePath;    // empty: no trace
    bool traceAppend = false; // add to an existing trace instead of refusing it
    int readyFd = -1;

    ProbeReply probe;
    std::map<unsigned long, ProbeReply> probeAt; // by probe number, counted from 1

    std::optional<std::uint8_t> password; // unset: every password is accepted

    std::uint8_t statusResult = 0x00;
    std::array<std::uint8_t, 3> date{0x24, 0x12, 0x31};
    std::array<std::uint8_t, 2> time{0x23, 0x59};
    std::array<std::uint8_t, 4> serial{0x00, 0x01, 0x23, 0x45};
    std::uint8_t model = 0x1B;
    std::uint8_t mode = 0x01;
    std::array<std::uint8_t, 2> shifts{0x00, 0x42};

    std::vector<std::uint8_t> modeReply{0x01};

    std::uint8_t printResult = 0x00;
    std::map<unsigned long, std::uint8_t> printResultAt; // by printed line, counted from 1

    std::vector<Fault> faults;
    bool pace = false;
    unsigned long floodOnUsr1 = 0;
};

// Throws std::invalid_argument with a message for the operator.
SimOptions parseOptions(const std::vector<std::string> &args);

extern const char *const usageText;

} // namespace sim
