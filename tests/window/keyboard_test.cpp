// The keyboard beside the mouse: Ctrl+O and Ctrl+S open and save the sample receipt, and Esc
// in the exchange log's window stops the running exchange as Esc in the main window does.
#include "app/log/exchange_log_keeper.h"
#include "app/log/exchange_log_window.h"
#include "window_fixture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenuBar>
#include <QTabWidget>

#include <map>

using tarvel::testing::WindowTest;

namespace {

class KeyboardTest : public WindowTest {};

// The letter after a caption's single '&', upper case; none when it has none.
QChar mnemonic(const QString &caption) {
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        return caption[i + 1].toUpper();
    }
    return {};
}

TEST_F(KeyboardTest, NoTwoAltLettersAlikeOnATabAndNoStrayAmpersandForScreenReaders) {
    TForm1 &w = open();
    // What every tab shares: the tabs themselves and the menu bar.
    std::map<QChar, QString> shared;
    const auto take = [](std::map<QChar, QString> &taken, const QString &caption) {
        const QChar letter = mnemonic(caption);
        if (letter.isNull()) return;
        const auto [at, fresh] = taken.emplace(letter, caption);
        EXPECT_TRUE(fresh) << "Alt+" << QString(letter).toStdString() << ": "
                           << at->second.toStdString() << " and " << caption.toStdString();
    };
    for (int i = 0; i < w.PageControl1->count(); ++i) {
        EXPECT_FALSE(mnemonic(w.PageControl1->tabText(i)).isNull())
            << w.PageControl1->tabText(i).toStdString();
        take(shared, w.PageControl1->tabText(i));
    }
    for (QAction *menu : w.menuBar()->actions()) {
        EXPECT_FALSE(mnemonic(menu->text()).isNull()) << menu->text().toStdString();
        take(shared, menu->text());
    }
    for (int i = 0; i < w.PageControl1->count(); ++i) {
        SCOPED_TRACE(w.PageControl1->tabText(i).toStdString());
        std::map<QChar, QString> taken = shared;
        QWidget *page = w.PageControl1->widget(i);
        for (QAbstractButton *button : page->findChildren<QAbstractButton *>())
            take(taken, button->text());
        for (QLabel *label : page->findChildren<QLabel *>()) {
            if (!label->buddy()) continue;
            take(taken, label->text());
            EXPECT_FALSE(label->buddy()->accessibleName().contains('&'))
                << label->buddy()->accessibleName().toStdString();
        }
        for (QAbstractButton *button : page->findChildren<QAbstractButton *>()) {
            QAccessibleInterface *said = QAccessible::queryAccessibleInterface(button);
            ASSERT_NE(said, nullptr);
            EXPECT_FALSE(said->text(QAccessible::Name).contains('&'))
                << said->text(QAccessible::Name).toStdString();
        }
    }
}

TEST_F(KeyboardTest, AltAndALabelsLetterTakesTheFocusToItsBox) {
    TForm1 &w = open();
    w.Button4->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.Button4->hasFocus(); }));
    const QChar letter = mnemonic(w.Label43->text());
    // A Cyrillic key with its text given: QTest cannot name it from the key code alone.
    QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(),
                        static_cast<Qt::Key>(letter.unicode()), QString(letter.toLower()),
                        Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.ComboBox2->hasFocus(); }, 2000));
}

TEST_F(KeyboardTest, CtrlOAndCtrlSRunTheSampleFilesOpenAndSave) {
    TForm1 &w = open();
    EXPECT_EQ(w.N2->shortcut(), QKeySequence(QKeySequence::Open));
    EXPECT_EQ(w.N3->shortcut(), QKeySequence(QKeySequence::Save));
    EXPECT_EQ(w.OpenDialog1, nullptr); // made on first use
    // No answer queued: the operator cancels each dialog.
    QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogNamesShown.size() == 1; }, 5000));
    EXPECT_NE(w.OpenDialog1, nullptr);
    EXPECT_EQ(w.SaveDialog1, nullptr);
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogNamesShown.size() == 2; }, 5000));
    EXPECT_NE(w.SaveDialog1, nullptr);
}

TEST_F(KeyboardTest, EscInTheLogWindowStopsTheRunningExchange) {
    TForm1 &w = open();
    w.exchangeLog().showAction()->trigger();
    ExchangeLogWindow &log = w.exchangeLog().window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&log));
    // A search over nine ports that are not there runs for about 19 s.
    press(w.Button12);
    ASSERT_TRUE(w.exchangeRunning());
    log.activateWindow();
    QElapsedTimer stopping;
    stopping.start();
    QTest::keyClick(&log, Qt::Key_Escape);
    ASSERT_TRUE(waitForExchange(10000));
    EXPECT_LT(stopping.elapsed(), 5000) << "not the search's whole run";
    EXPECT_EQ(w.Button12->text(), QStringLiteral("Пои&ск ФР"));
}

} // namespace
