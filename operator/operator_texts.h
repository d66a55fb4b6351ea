// The window's own texts that more than one of its parts shows.
#pragma once

#include <string>

namespace tarvel {

class OperatorView;

// The application's title: the caption of its message boxes.
inline constexpr const char *kApplicationTitle = "Tarvel Print";
// Panel 1 for a query or print asked of a port that closed under the window.
inline constexpr const char *kPortClosedText = "Порт закрыт: нажмите «Подключить ФР»";

// After a file was written through a file dialog: "Файл  сохранен.".
// "Файл  сохранен.", and after it `note` when one is given.
void confirmFileSaved(OperatorView &view, const std::string &note = {});

// Where the settings live: a per-user file, or the registry of the current user.
enum class SettingsStore { File, Registry };
// The message when the settings exist but cannot be read: where they are, why, and that the
// boxes keep their defaults. `place` is the file's name or the registry key, UTF-8.
std::string settingsReadProblemText(SettingsStore store, const std::string &place,
                                    const std::string &problem);

} // namespace tarvel
