// Reads the INI files that the window's settings store (QSettings) writes, without Qt: its
// quoting, escapes and key encoding, so every text the window stores reads back the same here.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace tarvel::cli {

// Keys as "Group/key" ("key" alone outside any group or in [General]); values as the text a
// QSettings reader would get from them, in UTF-8. A later key of the same name wins.
std::map<std::string, std::string> parseQSettingsIni(std::string_view data);

} // namespace tarvel::cli
