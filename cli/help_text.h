// The text of --help.
#pragma once

namespace tarvel::cli {

extern const char *const kHelpText;

} // namespace tarvel::cli
