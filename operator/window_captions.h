// The main window's captions, UTF-8, each with a '&' before its Alt+letter: the title, the tab
// titles, the labels, buttons and menus; and the names a screen reader says for the controls
// that show no caption of their own. The Qt window and the Win32 window both read them here.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tarvel::captions {

inline constexpr std::string_view kTitle = "Vemo-03  ПЕЧАТЬ v2";

// The tabs, in their order.
inline constexpr std::array<std::string_view, 3> kTabs = {"По&дключение ФР", "Запрос состо&яния",
                                                          "П&ечать"};

// The connect tab.
inline constexpr std::string_view kPortLabel = "СО&М порт";            // Label42
inline constexpr std::string_view kSpeedLabel = "С&корость";           // Label43
inline constexpr std::string_view kPasswordLabel = "Паро&ль (00-30h)"; // Label34
inline constexpr std::string_view kConnectButton = "Подключи&ть ФР";   // Button4
inline constexpr std::string_view kSearchButton = "Пои&ск ФР";         // Button12
// The status tab.
inline constexpr std::string_view kStateButton = "&Состояние ФР";              // Button15
inline constexpr std::string_view kStateCodeButton = "Запрос кода сос&тояния"; // Button2
// The printing tab.
inline constexpr std::string_view kPrintButton = "Печ&ать"; // Button48

// The menus.
inline constexpr std::string_view kSampleMenu = "Образец &чека"; // N1
inline constexpr std::string_view kOpenItem = "&Открыть";        // N2
inline constexpr std::string_view kSaveItem = "&Сохранить";      // N3
inline constexpr std::string_view kLogMenu = "&Журнал";
inline constexpr std::string_view kShowLogItem = "Журнал &обмена";
inline constexpr std::string_view kSaveLogItem = "&Сохранить журнал…";
inline constexpr std::string_view kClearLogItem = "О&чистить журнал";
inline constexpr std::string_view kLogWindowTitle = "Журнал обмена";

// What a screen reader says for the controls without a caption of their own. The status
// panels' names are their texts; these describe them.
inline constexpr std::string_view kAnswerMemoName = "Ответ ФР";     // Memo1
inline constexpr std::string_view kSampleMemoName = "Образец чека"; // Memo2
inline constexpr std::string_view kLogViewName = "Журнал обмена";   // the log window's view
inline constexpr std::string_view kProgressName = "Ход обмена";
inline constexpr std::string_view kPortPanelDescription = "Порт";
inline constexpr std::string_view kLinkPanelDescription = "Состояние связи с ФР";

// A caption as a screen reader says it: without the '&' of its Alt+letter ("&&" is one '&').
std::string withoutMnemonic(std::string_view caption);

// The captions whose Alt+letters the operator reaches at once on each tab: the tab titles and
// the menu bar's, then that tab's own labels and buttons; no two of one list may share a letter.
struct AltLetterScope {
    std::string_view where;
    std::vector<std::string_view> captions;
};
std::vector<AltLetterScope> altLetterScopes();

} // namespace tarvel::captions
