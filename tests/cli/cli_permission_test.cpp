// "Permission denied" on a port, as a user who is not root meets it: the advice to join the
// device's group is given only for a group that is not root's.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/cli_fixture.h"
#include "support/pty_pair.h"
#include "support/test_paths.h"

namespace tarvel::testing {
namespace {

// The unprivileged user the tool runs as; root plays the device's owner.
constexpr const char *kOperator = "65534";

TEST_F(CliTest, ThePermissionAdviceNamesOnlyAGroupThatIsNotRoots) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run the tool as a second user";
    if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "setpriv (util-linux) is missing";
    PtyPair line;
    const std::string device = line.slavePath();
    struct Case {
        gid_t group;
        std::string advice; // "" when none may be given
    };
    for (const Case &c : {Case{0, ""}, Case{20, "группе «dialout»"}}) {
        ASSERT_EQ(chown(device.c_str(), 0, c.group), 0);
        ASSERT_EQ(chmod(device.c_str(), 0660), 0);
        // Not in the device's group: the port is refused whichever group that is.
        CliProcess process({"--reuid=" + std::string(kOperator),
                            "--regid=" + std::string(kOperator), "--clear-groups",
                            tarvel::testing::paths::cli, "--port", device, "status"},
                           {{"TARVEL_PORT_DIR", std::nullopt},
                            {"HOME", "/nonexistent"},
                            {"XDG_CONFIG_HOME", std::nullopt}},
                           {}, {}, "/usr/bin/setpriv");
        const CliResult r = process.finish();
        EXPECT_EQ(r.status, 77) << r.err;
        EXPECT_NE(r.err.find("Нет доступа к порту " + device), std::string::npos) << r.err;
        if (c.advice.empty()) {
            EXPECT_EQ(r.err.find("группе"), std::string::npos) << r.err;
        } else {
            EXPECT_NE(r.err.find(c.advice), std::string::npos) << r.err;
        }
    }
}

} // namespace
} // namespace tarvel::testing
