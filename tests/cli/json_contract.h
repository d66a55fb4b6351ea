// The --json contract in a test: each object the tool wrote is parsed here, and every object a
// test program's run recorded is checked against the repository's JSON Schema by one run of the
// validator (json_contract.cpp), as starting the validator costs more than most cases. Under
// ctest each case is a program run of its own, so there the objects are left in the folder
// TARVEL_JSON_OBJECTS names, and one test after the cli cases checks them all (CliJsonSchema,
// tests/CMakeLists.txt); its report names the case each invalid object came from.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace tarvel::testing {

class JsonContract {
public:
    JsonContract() = default;
    JsonContract(const JsonContract &) = delete;
    JsonContract &operator=(const JsonContract &) = delete;
    // Hands the recorded objects to the schema check, also when the case ended early.
    ~JsonContract();

    // The one object of a run's standard output (one line, a line break after it); a failed
    // expectation and a null value when it is not that. `name` says which run of the case it is.
    nlohmann::json record(const std::string &name, const std::string &out);

private:
    std::vector<std::pair<std::string, std::string>> objects_; // case and run, the object's line
};

} // namespace tarvel::testing
