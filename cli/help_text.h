// The text of --help (and of /? on Windows).
#pragma once

#include <string>

namespace tarvel::cli {

// The platform a help text describes: the settings' place, the port names, how a run is stopped
// and what that exits with differ.
enum class HelpPlatform { Posix, Windows };

#ifdef _WIN32
inline constexpr HelpPlatform kThisPlatform = HelpPlatform::Windows;
#else
inline constexpr HelpPlatform kThisPlatform = HelpPlatform::Posix;
#endif

// The commands, the options and the exit statuses; the port list, the number of search steps
// and the factory password are taken from where the tool keeps them.
std::string helpText(HelpPlatform platform = kThisPlatform);

} // namespace tarvel::cli
