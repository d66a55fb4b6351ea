// The settings file's INI text, as QSettings reads and writes it (POSIX builds only; Windows
// keeps the settings in the registry).
#pragma once

#include "settings/stored_settings.h"

#include <optional>
#include <string>
#include <string_view>

namespace tarvel::settings {

// The settings in the bytes of a settings file; `source` and `problem` are left empty.
StoredSettings settingsFromIni(std::string_view bytes);

// The file's bytes with [Port] prt and [Skor] skt set, the rest kept; nothing when the
// temporary folder takes no private copy to write them in.
std::optional<std::string> iniWithPortAndSpeed(std::string_view bytes, const std::string &port,
                                               const std::string &speed);

// The temporary folder the private copies are made in, for the operator's message.
std::string iniCopyFolder();

} // namespace tarvel::settings
