// The window as it starts and closes: controls, texts, tab order, and the remembered settings.
#include "window_fixture.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>

#include <fstream>

using tarvel::testing::WindowTest;

namespace {

// Opens the real window on the fixture's temporary settings folder and checks what the operator
// finds: layout, texts, focus order, fonts and status panels. The settings tests go round a loop:
// opening reads the stored port and speed into the boxes, closing writes them back, and a second
// opening or a separate QSettings shows what was stored. The folder lasts for one whole test, so
// windows opened one after another in it share the same file.
QStringList items(QComboBox *box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

TEST_F(WindowTest, StartsWithTheCaptionTabsControlsAndTextsOfTheDesign) {
    TForm1 &w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Vemo-03  ПЕЧАТЬ v2"));
    EXPECT_EQ(w.PageControl1->count(), 3);
    // The captions with the '&' of their Alt+letter.
    EXPECT_EQ(w.PageControl1->tabText(0), QStringLiteral("По&дключение ФР"));
    EXPECT_EQ(w.PageControl1->tabText(1), QStringLiteral("Запрос состо&яния"));
    EXPECT_EQ(w.PageControl1->tabText(2), QStringLiteral("П&ечать"));
    EXPECT_EQ(w.PageControl1->currentIndex(), 0);
    EXPECT_EQ(w.PageControl1->size(), QSize(597, 431));
    EXPECT_EQ(w.statusBar()->height(), 19);
    EXPECT_EQ(w.StatusPanel0->width(), 100);
    EXPECT_FALSE(w.isMaximized());
    // Equal minimum and maximum sizes mean the operator cannot resize the window, which the fixed
    // positions checked below rely on.
    EXPECT_EQ(w.minimumSize(), w.maximumSize());

    EXPECT_EQ(w.Label42->text(), QStringLiteral("СО&М порт"));
    EXPECT_EQ(w.Label43->text(), QStringLiteral("С&корость"));
    EXPECT_EQ(w.Label34->text(), QStringLiteral("Паро&ль (00-30h)"));
    EXPECT_EQ(items(w.ComboBox1), QStringList({"COM1", "COM2", "COM3", "COM4", "COM5", "COM6",
                                               "COM7", "COM8", "COM9"}));
    EXPECT_EQ(items(w.ComboBox2),
              QStringList({"2400", "4800", "9600", "19200", "38400", "57600", "115200"}));
    EXPECT_EQ(w.ComboBox1->currentText(), "COM1");
    EXPECT_EQ(w.ComboBox2->currentText(), "115200");
    EXPECT_EQ(w.Edit33->text(), "30");
    EXPECT_EQ(w.Button4->text(), QStringLiteral("Подключи&ть ФР"));
    EXPECT_EQ(w.Button12->text(), QStringLiteral("Пои&ск ФР"));
    EXPECT_EQ(w.Button15->text(), QStringLiteral("&Состояние ФР"));
    EXPECT_EQ(w.Button2->text(), QStringLiteral("Запрос кода сос&тояния"));
    EXPECT_EQ(w.Button48->text(), QStringLiteral("Печ&ать"));
    EXPECT_EQ(w.ComboBox1->geometry(), QRect(144, 112, 140, 21));
    EXPECT_EQ(w.Button4->geometry(), QRect(336, 112, 129, 25));
    EXPECT_EQ(w.Memo1->geometry(), QRect(24, 24, 313, 353));
    EXPECT_EQ(w.Memo2->geometry(), QRect(24, 24, 305, 353));
    // "Печать" is the design's place; a font too wide for "Остановить печать" in 105 pixels
    // widens the button about the same centre.
    EXPECT_NEAR(w.Button48->geometry().center().x(), QRect(408, 184, 105, 25).center().x(), 1);
    EXPECT_EQ(w.Button48->geometry().top(), 184);
    EXPECT_EQ(w.Button48->height(), 25);
    EXPECT_GE(w.Button48->width(), 105);

    EXPECT_EQ(w.N1->title(), QStringLiteral("Образец &чека"));
    EXPECT_EQ(w.N2->text(), QStringLiteral("&Открыть"));
    EXPECT_EQ(w.N3->text(), QStringLiteral("&Сохранить"));
    // Panel 0 is empty although the port box already shows COM1: filling the box at startup does
    // not count as an edit by the operator.
    EXPECT_TRUE(panel0().isEmpty());
    EXPECT_TRUE(panel1().isEmpty());
    // Four blocks are three line breaks with nothing visible between them, so the memo starts as
    // blank lines rather than as an empty document.
    EXPECT_EQ(w.Memo1->document()->blockCount(), 4);
    EXPECT_EQ(w.Memo1->toPlainText().trimmed(), "");
}

TEST_F(WindowTest, TheTabKeyWalksEachPageInTheDesignsOrder) {
    TForm1 &w = open();
    w.activateWindow();
    // Without an active window QApplication::focusWidget() is null, and the key clicks below would
    // have no widget to go to.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // The control that has the focus; a combo box's line edit stands for the combo box.
    auto focused = [] {
        QWidget *f = QApplication::focusWidget();
        if (f && qobject_cast<QComboBox *>(f->parentWidget())) f = f->parentWidget();
        return f;
    };
    // Shows the page first, since a control on a hidden page cannot take the focus. The order
    // leaves out the starting control and names what each Tab must reach. Every Tab goes to
    // whatever has the focus at that moment, so one wrong step can make the later ones fail too.
    auto walk = [&](int page, QWidget *first, std::vector<QWidget *> order) {
        w.PageControl1->setCurrentIndex(page);
        first->setFocus(Qt::TabFocusReason);
        for (QWidget *expected : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(focused(), expected) << expected->objectName().toStdString();
        }
    };
    walk(0, w.ComboBox1, {w.ComboBox2, w.Button4, w.Button12, w.Edit33});
    walk(1, w.Button2, {w.Memo1, w.Button15});
    walk(2, w.Button48, {w.Memo2});
}

// The memos' fonts load only when their tab is first shown; shown, each memo has its own.
TEST_F(WindowTest, EachMemoShowsInItsOwnFontOnceItsTabIsShown) {
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPixelSize(13);
    struct Case {
        int tab;
        // A pointer to member, because each pass opens a new window and a plain pointer to a memo
        // would outlive its window.
        QPlainTextEdit *TForm1::*memo;
        QString family;
        int pixelSize;
    };
    for (const Case &c : {Case{1, &TForm1::Memo1, QStringLiteral("Times New Roman"), 15},
                          Case{2, &TForm1::Memo2, fixed.family(), 13}}) {
        // A new window for each case, so that its tab has not been shown before and the font has
        // to be loaded by this very switch.
        TForm1 &w = open();
        QPlainTextEdit *memo = w.*c.memo;
        w.PageControl1->setCurrentIndex(c.tab);
        ASSERT_TRUE(memo->isVisible());
        EXPECT_EQ(memo->font().family(), c.family) << memo->objectName().toStdString();
        EXPECT_EQ(memo->font().pixelSize(), c.pixelSize) << memo->objectName().toStdString();
        // The document lays out its text with a default font of its own, so it is checked beside
        // the widget's font.
        EXPECT_EQ(memo->document()->defaultFont().family(), c.family);
        closeWindow();
    }
}

TEST_F(WindowTest, ThirtyTwoCharacterReceiptLinesFitOneDisplayLine) {
    TForm1 &w = open();
    // Counted while the print tab has never been shown, as the menu or a screen reader may.
    w.Memo2->setPlainText(w.Memo2->toPlainText() + QString(80, 'W'));
    QStringList lines = w.memo2DisplayLines();
    ASSERT_GE(lines.size(), 22);
    EXPECT_EQ(lines.mid(20).join(""), QString(80, 'W'));
    w.Memo2->setPlainText(w.Memo2->toPlainText().left(w.Memo2->toPlainText().size() - 80));
    lines = w.memo2DisplayLines();
    ASSERT_EQ(lines.size(), 20);
    EXPECT_EQ(lines[1], QString(32, '~'));
    EXPECT_EQ(lines[7], QStringLiteral("^ККМ С [ФП]             1234567^"));
}

TEST_F(WindowTest, FirstStartKeepsTheDefaultsAndLeavesAnEmptyStoreBehind) {
    TForm1 &w = open();
    EXPECT_EQ(w.ComboBox1->currentText(), "COM1");
    EXPECT_EQ(w.ComboBox2->currentText(), "115200");
    // Opening alone already creates the file, with no bytes in it. The defaults are written at
    // close, so they are looked for only after closeWindow().
    ASSERT_TRUE(std::filesystem::exists(settingsFile()));
    EXPECT_EQ(std::filesystem::file_size(settingsFile()), 0u);
    closeWindow();
    QSettings stored(QString::fromStdString(settingsFile()), QSettings::IniFormat);
    EXPECT_EQ(stored.value("Port/prt").toString(), "COM1");
    EXPECT_EQ(stored.value("Skor/skt").toString(), "115200");
}

// All passes share one settings file, so each opens with the values of the pass before. The empty
// pair follows COM7 and 9600: it must come back empty, neither as those nor as the defaults. The
// later texts hold characters that mean something in an INI file, such as commas, quotes,
// semicolons, a leading @ and outer spaces, and must survive the trip unchanged.
TEST_F(WindowTest, PortAndSpeedComeBackAsTheyWereLeftEvenWhenEmptyOrInvalid) {
    struct Case {
        QString port, speed;
    };
    for (const Case &c :
         {Case{"COM7", "9600"}, Case{"", ""}, Case{"/dev/ttyUSB3", "abc"}, Case{"COM1,2", " 9600 "},
          Case{"@Variant(x)", "a=b;c"}, Case{"\"q\"\\", "Порт №1"}}) {
        TForm1 &w = open();
        w.ComboBox1->setEditText(c.port);
        w.ComboBox2->setEditText(c.speed);
        closeWindow();
        // closeWindow() destroyed the first window, so w must not be used from here on.
        TForm1 &again = open();
        EXPECT_EQ(again.ComboBox1->currentText(), c.port);
        EXPECT_EQ(again.ComboBox2->currentText(), c.speed);
        closeWindow();
    }
}

TEST_F(WindowTest, AMissingValueKeepsItsDefaultWhileThePresentOneIsRestored) {
    std::filesystem::create_directories(configDir);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // window reads it.
    std::ofstream(settingsFile()) << "[Skor]\nskt=4800\n";
    TForm1 &w = open();
    EXPECT_EQ(w.ComboBox1->currentText(), "COM1");
    EXPECT_EQ(w.ComboBox2->currentText(), "4800");
}

TEST_F(WindowTest, AnUnwritableStoreIsReportedAndTheWindowStillCloses) {
    // A settings folder under a regular file cannot be created, not even by root.
    std::ofstream(root / "blocker") << "x";
    // Replaces the folder SetUp chose, and has to come before open() so that the window starts
    // with it.
    setenv("XDG_CONFIG_HOME", (root / "blocker" / "config").c_str(), 1);
    TForm1 &w = open();
    // Calls close() directly because closeWindow() would also destroy the window, and its
    // visibility is checked next.
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(w.isVisible());
    // One message in all, counted over both the opening and the close.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Tarvel Print");
    EXPECT_EQ(messages[0].icon, OperatorDialogs::Icon::Error);
    EXPECT_TRUE(messages[0].text.contains("Print_Tarvel.conf")) << messages[0].text.toStdString();
}

TEST_F(WindowTest, EditingThePortBoxShowsItInPanelZeroAndEmptiesPanelOne) {
    TForm1 &w = open();
    w.StatusPanel1->setText("ФР готов к работе.Скорость - 9600");
    // Selecting the text makes the typing replace COM1 instead of adding to it.
    w.ComboBox1->lineEdit()->selectAll();
    QTest::keyClicks(w.ComboBox1->lineEdit(), "COM5");
    EXPECT_EQ(panel0(), "COM5");
    EXPECT_EQ(panel1(), "");
    // Fills panel 1 again, so that the next check shows the key press emptied it and not the
    // typing before.
    w.StatusPanel1->setText("x");
    // Typing COM5 left the current item at index 0, so Down goes to index 1, COM2, and not to
    // COM6.
    QTest::keyClick(w.ComboBox1, Qt::Key_Down); // the operator moves to the next item
    EXPECT_EQ(panel0(), "COM2");
    EXPECT_EQ(panel1(), "");

    // Changing the speed box, or setting the port box from the program, changes no panel.
    w.StatusPanel0->setText("kept");
    w.StatusPanel1->setText("kept too");
    QTest::keyClicks(w.ComboBox2->lineEdit(), "0");
    // Both calls change the box's text, to COM5 and then COM8, so panels that followed every
    // change of text would lose their "kept" texts here.
    w.ComboBox1->setCurrentIndex(4);
    w.ComboBox1->setEditText("COM8");
    EXPECT_EQ(panel0(), "kept");
    EXPECT_EQ(panel1(), "kept too");
}

TEST_F(WindowTest, EveryTextTheOperatorReadsIsAnAccessibleWidget) {
    TForm1 &w = open();
    // The accessible names carry no '&', unlike the captions on the labels.
    EXPECT_EQ(w.ComboBox1->accessibleName(), QStringLiteral("СОМ порт"));
    EXPECT_EQ(w.ComboBox2->accessibleName(), QStringLiteral("Скорость"));
    EXPECT_EQ(w.Edit33->accessibleName(), QStringLiteral("Пароль (00-30h)"));
    // The buddy is the control that gets the focus when the label's Alt+letter is pressed.
    EXPECT_EQ(w.Label42->buddy(), w.ComboBox1);
    EXPECT_FALSE(w.Memo1->accessibleName().isEmpty());
    EXPECT_FALSE(w.Memo2->accessibleName().isEmpty());
    // The panels are child widgets of the status bar, not text painted on it, so a screen reader
    // can find them.
    EXPECT_EQ(w.StatusPanel0->parentWidget(), w.statusBar());
    EXPECT_EQ(w.StatusPanel1->parentWidget(), w.statusBar());
}

} // namespace
