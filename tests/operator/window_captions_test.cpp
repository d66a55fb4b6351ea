// The window's captions, which both windows show: every Alt+letter the operator can reach at once
// leads to one place only, and a screen reader hears a caption without its '&'.
#include "operator/window_captions.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "operator/mnemonic.h"

namespace tarvel::testing {
namespace {

// Two Alt+letters are the same key when one is the other in either case.
bool sameKey(const std::string &a, const std::string &b) {
    return !a.empty() && withMnemonic(a, b) == "&" + a;
}

TEST(WindowCaptions, NoTwoAltLettersAlikeWhereTheOperatorReachesThem) {
    for (const captions::AltLetterScope &scope : captions::altLetterScopes()) {
        SCOPED_TRACE(scope.where);
        for (std::size_t i = 0; i < scope.captions.size(); ++i) {
            const std::string letter = mnemonicLetter(std::string(scope.captions[i]));
            EXPECT_FALSE(letter.empty()) << scope.captions[i] << " has no Alt+letter";
            for (std::size_t j = 0; j < i; ++j)
                EXPECT_FALSE(sameKey(letter, mnemonicLetter(std::string(scope.captions[j]))))
                    << "Alt+" << letter << ": " << scope.captions[j] << " and "
                    << scope.captions[i];
        }
    }
}

// Every tab's own labels and buttons are in its scope beside the tabs and the menu bar.
TEST(WindowCaptions, EachTabsScopeHoldsTheTabsAndTheMenuBar) {
    const std::vector<captions::AltLetterScope> scopes = captions::altLetterScopes();
    ASSERT_GE(scopes.size(), 3u);
    for (std::size_t tab = 0; tab < 3; ++tab) {
        SCOPED_TRACE(scopes[tab].where);
        const std::vector<std::string_view> &list = scopes[tab].captions;
        for (std::string_view shared : {captions::kTabs[0], captions::kTabs[1], captions::kTabs[2],
                                        captions::kSampleMenu, captions::kLogMenu})
            EXPECT_NE(std::find(list.begin(), list.end(), shared), list.end()) << shared;
    }
    const std::vector<std::string_view> &connect = scopes[0].captions;
    for (std::string_view own :
         {captions::kPortLabel, captions::kSpeedLabel, captions::kPasswordLabel,
          captions::kConnectButton, captions::kSearchButton})
        EXPECT_NE(std::find(connect.begin(), connect.end(), own), connect.end()) << own;
}

TEST(WindowCaptions, AScreenReaderHearsACaptionWithoutItsAmpersand) {
    struct Case {
        std::string_view caption;
        std::string said;
    };
    for (const Case &c :
         {Case{captions::kPortLabel, "СОМ порт"}, Case{captions::kPasswordLabel, "Пароль (00-30h)"},
          Case{"Print && &go", "Print & go"}, Case{"Без буквы", "Без буквы"},
          Case{"Конец&", "Конец"}})
        EXPECT_EQ(captions::withoutMnemonic(c.caption), c.said) << c.caption;
}

} // namespace
} // namespace tarvel::testing
