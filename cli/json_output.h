// The --json form of a run: one object with "schema": 1, the same keys for a command whether it
// succeeded or failed (null where a value is absent). cli/tarvel-cli.schema.json describes it;
// change the two together, and the schema number with any change a script could notice.
#pragma once

#include <string>

#include "cli/run_result.h"

namespace tarvel::cli {

inline constexpr int kJsonSchemaVersion = 1;

// The object, on one line, without the line break. `ascii`: every character past ASCII written
// as a \uXXXX escape (a surrogate pair for one past U+FFFF), for readers that take the bytes in
// their own code page, as PowerShell 5 does.
std::string runResultJson(const RunResult &result, bool ascii = false);

} // namespace tarvel::cli
