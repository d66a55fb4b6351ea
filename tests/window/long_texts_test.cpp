// A long port name in status panel 0 and in the port box: the panel shows it cut in the middle
// and whole in its tooltip and accessible name; the box shows its start once the operator is
// not typing in it.
#include "window_fixture.h"

#include <QLineEdit>

#include <filesystem>
#include <fstream>

using tarvel::testing::WindowTest;

namespace {

class LongTextsTest : public WindowTest {};

TEST_F(LongTextsTest, PanelZeroShowsALongNameCutInTheMiddleAndWholeInItsTooltip) {
    struct Case {
        QString typed;
        bool cut;
    };
    const Case cases[] = {
        {QStringLiteral("rfc2217://tarvel-till-07.shop.example:2217"), true},
        {QStringLiteral("COM3"), false},
    };
    TForm1 &w = open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        w.ComboBox1->lineEdit()->selectAll();
        QTest::keyClicks(w.ComboBox1->lineEdit(), c.typed);
        EXPECT_EQ(panel0(), c.typed);
        const QString visible = w.StatusPanel0->text();
        if (c.cut) {
            EXPECT_TRUE(visible.contains(QChar(0x2026))) << visible.toStdString();
            EXPECT_TRUE(visible.startsWith(QStringLiteral("rfc"))) << visible.toStdString();
            EXPECT_TRUE(visible.endsWith(QStringLiteral("2217"))) << visible.toStdString();
            EXPECT_EQ(w.StatusPanel0->toolTip(), c.typed);
            EXPECT_EQ(w.StatusPanel0->accessibleName(), c.typed);
        } else {
            EXPECT_EQ(visible, c.typed);
            EXPECT_TRUE(w.StatusPanel0->toolTip().isEmpty());
        }
    }
}

TEST_F(LongTextsTest, ThePortBoxShowsTheStartOfATypedAddress) {
    const QString url = QStringLiteral("rfc2217://tarvel-till-07.shop.example:2217");
    // Restored at start: its start in view.
    std::filesystem::create_directories(configDir);
    std::ofstream(settingsFile()) << "[Port]\nprt=" << url.toStdString() << "\n";
    TForm1 &w = open();
    ASSERT_EQ(w.ComboBox1->currentText(), url);
    EXPECT_EQ(w.ComboBox1->lineEdit()->cursorPosition(), 0);

    // Typed: the end in view while typing, the start once the focus moves on.
    w.ComboBox1->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.ComboBox1->lineEdit()->hasFocus(); }));
    w.ComboBox1->lineEdit()->selectAll();
    QTest::keyClicks(w.ComboBox1->lineEdit(), url);
    ASSERT_EQ(w.ComboBox1->lineEdit()->cursorPosition(), url.size()); // typing: at its end
    w.Button4->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.Button4->hasFocus(); }));
    EXPECT_EQ(w.ComboBox1->lineEdit()->cursorPosition(), 0);
    EXPECT_EQ(w.ComboBox1->currentText(), url);
}

} // namespace
