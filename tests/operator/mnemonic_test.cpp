// A start button's Alt+letter follows it into the texts it shows while its exchange runs, so
// the same Alt+letter stops what it started.
#include "operator/mnemonic.h"
#include "presenter_fixture.h"

namespace tarvel::testing {
namespace {

TEST(Mnemonic, TheLetterAfterTheAmpersandAndWhereItGoesInAnotherText) {
    struct Case {
        std::string caption, letter, other, marked;
    };
    const Case cases[] = {
        {"Пои&ск ФР", "с", "Остановить поиск", "О&становить поиск"},
        {"&Состояние ФР", "С", "Остановить", "О&становить"},
        {"Печ&ать", "а", "Остановка…", "Ост&ановка…"},
        {"Print && &go", "g", "Stop going", "Stop &going"},
        {"Без буквы", "", "Остановить", "Остановить"},
        {"&Жди", "Ж", "Остановить", "Остановить"}, // a letter the other text lacks
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(mnemonicLetter(c.caption), c.letter);
        EXPECT_EQ(withMnemonic(c.other, mnemonicLetter(c.caption)), c.marked);
    }
}

class MnemonicPresenterTest : public PresenterTest {};

TEST_F(MnemonicPresenterTest, TheStopTextsCarryTheStartButtonsLetter) {
    view->texts[Control::Button12] = "Пои&ск ФР";
    view->texts[Control::Button48] = "Печ&ать";
    OperatorPresenter &p = open();
    EXPECT_EQ(p.buttonTexts(Control::Button12),
              (std::vector<std::string>{"Пои&ск ФР", "О&становить поиск", "О&становка…"}));
    EXPECT_EQ(p.buttonTexts(Control::Button48),
              (std::vector<std::string>{"Печ&ать", "Ост&ановить печать", "Ост&ановка…"}));

    // While the search runs, and once its stop is asked for, the letter stays.
    LineTimings quick;
    quick.searchPauseMs = 1;
    p.setLineTimings(quick);
    p.Button12Click();
    EXPECT_EQ(shown(Control::Button12), "О&становить поиск");
    p.requestStop(false);
    EXPECT_EQ(shown(Control::Button12), "О&становка…");
    ASSERT_TRUE(waitForExchange());
    EXPECT_EQ(shown(Control::Button12), "Пои&ск ФР");
}

} // namespace
} // namespace tarvel::testing
