// The window's shared texts.
#include "operator/operator_texts.h"

#include "operator/operator_view.h"

namespace tarvel {

// An empty `note` adds nothing, not even the space that would part it from the sentence.
void confirmFileSaved(OperatorView &view, const std::string &note) {
    view.message("Сообщение", "Файл  сохранен." + (note.empty() ? "" : " " + note),
                 OperatorView::Icon::None);
}

std::string settingsReadProblemText(SettingsStore store, const std::string &place,
                                    const std::string &problem) {
    // Each wording brings its own opening «; the closing » is added once, after `place`, for
    // either store.
    const char *where = store == SettingsStore::Registry ? "из реестра «" : "из файла «";
    return std::string("Не удалось прочитать настройки ") + where + place + "»: " + problem +
           "\nПорт и скорость взяты по умолчанию.";
}

} // namespace tarvel
