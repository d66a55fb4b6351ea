// Where this build tree keeps the programs the tests start and the repository's files they read.
// Defined in a file the build generates (tests/support/CMakeLists.txt); a test program uses only
// the ones it needs.
#pragma once

namespace tarvel::testing::paths {

extern const char sim[];            // tarvel-sim
extern const char cli[];            // tarvel-cli
extern const char print[];          // tarvel-print, when the window is built
extern const char jsonSchema[];     // cli/tarvel-cli.schema.json
extern const char jsonValidator[];  // tests/cli/validate_json.py
extern const char python[];         // the Python that runs it, with python3-jsonschema
extern const char statusUnit[];     // packaging/systemd/tarvel-status.service
extern const char statusDefaults[]; // packaging/systemd/tarvel-status.default

} // namespace tarvel::testing::paths
