// The text of --help.
#pragma once

#include <string>

namespace tarvel::cli {

// The commands, the options and the exit statuses; the port list, the number of search steps
// and the factory password are taken from where the tool keeps them.
std::string helpText();

} // namespace tarvel::cli
