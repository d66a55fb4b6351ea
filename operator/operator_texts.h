// The window's own texts that more than one of its parts shows.
#pragma once

namespace tarvel {

class OperatorView;

// The application's title: the caption of its message boxes.
inline constexpr const char *kApplicationTitle = "Tarvel Print";

// After a file was written through a file dialog: "Файл  сохранен.".
void confirmFileSaved(OperatorView &view);

} // namespace tarvel
