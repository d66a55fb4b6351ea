// Captions as a screen reader says them, and where their Alt+letters must differ.
#include "operator/window_captions.h"

namespace tarvel::captions {

// Goes byte by byte, which is sound in UTF-8: no byte of a Cyrillic letter equals '&'. "П&ечать"
// gives "Печать".
std::string withoutMnemonic(std::string_view caption) {
    std::string said;
    said.reserve(caption.size());
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] != '&') {
            said += caption[i];
            continue;
        }
        // The second '&' of a pair is skipped, so "&&&&" gives two and not three. A single '&' at
        // the very end is dropped.
        if (i + 1 < caption.size() && caption[i + 1] == '&') {
            said += '&';
            ++i;
        }
    }
    return said;
}

std::vector<AltLetterScope> altLetterScopes() {
    const std::vector<std::string_view> everywhere = {kTabs[0], kTabs[1], kTabs[2], kSampleMenu,
                                                      kLogMenu};
    // Copies the shared captions for each tab, so the connect tab's list holds 5 + 5 = 10. The two
    // menus below are listed without them: "&Сохранить" there may use the letter of the status
    // tab's "&Состояние ФР".
    auto with = [&](std::vector<std::string_view> own) {
        std::vector<std::string_view> all = everywhere;
        all.insert(all.end(), own.begin(), own.end());
        return all;
    };
    return {
        {"connect tab",
         with({kPortLabel, kSpeedLabel, kPasswordLabel, kConnectButton, kSearchButton})},
        {"status tab", with({kStateButton, kStateCodeButton})},
        {"printing tab", with({kPrintButton})},
        {"menu \"Образец чека\"", {kOpenItem, kSaveItem}},
        {"menu \"Журнал\"", {kShowLogItem, kSaveLogItem, kClearLogItem}},
    };
}

} // namespace tarvel::captions
