/*
 * Collects the JSON objects that test cases record and has them validated together. record()
 * parses one run's output and keeps its text in the JsonContract, whose destructor passes the
 * texts to a single SchemaCheck shared by the whole program. GoogleTest calls its TearDown after
 * the last case, which writes the texts to a file and either validates it there or leaves it in
 * the folder for a later check.
 */
#include "cli/json_contract.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "support/test_paths.h"

namespace tarvel::testing {
namespace {

// Runs the validator over a file of objects, one a line after its name and a tab; its
// complaints, or "" when every object is valid.
std::string validate(const std::string &file) {
    const std::string command = std::string(paths::python) + " " + paths::jsonValidator + " " +
                                paths::jsonSchema + " " + file + " 2>&1";
    std::FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) return "cannot start the validator";
    std::string report;
    char buffer[4096];
    // Read to the end before pclose, as a validator with much to say would otherwise block on a
    // full pipe.
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        report.append(buffer, n);
    const int status = pclose(pipe);
    // A failure without a word must still give a non-empty result, since "" means valid.
    if (status != 0 && report.empty()) report = "the validator failed";
    return status == 0 ? std::string() : report;
}

// Every object of the program's run, checked once its last case has ended.
class SchemaCheck : public ::testing::Environment {
public:
    void add(const std::vector<std::pair<std::string, std::string>> &objects) {
        for (const auto &[name, text] : objects)
            lines_ += name + '\t' + text + '\n';
    }

    void TearDown() override {
        if (lines_.empty()) return;
        const char *folder = std::getenv("TARVEL_JSON_OBJECTS");
        // A variable set to nothing counts as not set.
        const bool deferred = folder && *folder;
        if (deferred) std::filesystem::create_directories(folder);
        // A file of its own, made new (never one another user left in the temporary folder).
        std::string file = deferred ? std::string(folder) + "/objects-XXXXXX"
                                    : std::filesystem::temp_directory_path().string() +
                                          "/tarvel-json-objects-XXXXXX";
        // mkstemp puts the real name into file in place of the X's, so programs sharing the folder
        // get separate files and the messages below show the true path.
        const int fd = mkstemp(file.data());
        ASSERT_GE(fd, 0) << "cannot make " << file;
        const bool written =
            ::write(fd, lines_.data(), lines_.size()) == static_cast<ssize_t>(lines_.size());
        ::close(fd);
        ASSERT_TRUE(written) << "cannot write " << file;
        if (deferred) return;
        EXPECT_EQ(validate(file), "");
        std::filesystem::remove(file);
    }

private:
    std::string lines_;
};

// Registered during static initialisation, before RUN_ALL_TESTS can start. GoogleTest owns the
// object and deletes it, so nothing here may.
SchemaCheck *const schemaCheck =
    static_cast<SchemaCheck *>(::testing::AddGlobalTestEnvironment(new SchemaCheck));

std::string currentCase() {
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    return info ? std::string(info->test_suite_name()) + "." + info->name() : std::string("?");
}

} // namespace

JsonContract::~JsonContract() {
    schemaCheck->add(objects_);
}

// Output that breaks the one-line rule is still recorded, up to its first line break, which keeps
// the file at one object a line. Empty output is recorded as an empty text.
nlohmann::json JsonContract::record(const std::string &name, const std::string &out) {
    EXPECT_TRUE(!out.empty() && out.back() == '\n' && out.find('\n') == out.size() - 1)
        << name << ": not one line: " << out;
    const std::string text = out.empty() ? out : out.substr(0, out.find('\n'));
    objects_.emplace_back(currentCase() + " " + name, text);
    // The false turns exceptions off: bad text gives a discarded value, which becomes null below,
    // and the case goes on.
    nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    EXPECT_FALSE(json.is_discarded()) << name << ": not JSON: " << out;
    return json.is_discarded() ? nlohmann::json() : json;
}

} // namespace tarvel::testing
