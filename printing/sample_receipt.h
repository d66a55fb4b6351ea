// The sample receipt the print tab starts with.
#pragma once

#include <string_view>

namespace tarvel {

// UTF-8, twenty lines each ended by "\n"; the last eight are empty.
extern const std::string_view kInitialSampleText;

} // namespace tarvel
