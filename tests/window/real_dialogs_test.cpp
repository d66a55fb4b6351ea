// The window with its real message boxes and file dialogs, driven by key presses as an operator
// would: the names typed into the file dialogs, the lists they show, what the boxes display, and
// the idle drain while a dialog is open.
#include "modal_driver.h"
#include "support/sim_process.h"
#include "window_fixture.h"

#include <QAccessible>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <csignal>
#include <fstream>
#include <set>

using tarvel::testing::ModalDriver;
using tarvel::testing::SimProcess;
using tarvel::testing::WindowTest;

namespace {

using Names = std::set<QString>;

QString accessibleName(QWidget *widget) {
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

class RealDialogsTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        files = root / "files";
        std::filesystem::create_directories(files);
        std::ofstream(files / "receipt.txt") << "from receipt.txt\r\n";
        std::ofstream(files / "README") << "from README\r\n";
        std::ofstream(files / "notes.dat") << "from notes.dat\r\n";
        // The dialogs start in the working folder: this one, so a name saved by mistake lands
        // where the test sees it.
        workingFolder = std::filesystem::current_path();
        std::filesystem::current_path(files);
    }
    void TearDown() override {
        std::filesystem::current_path(workingFolder);
        WindowTest::TearDown();
    }
    // The window with the dialogs the tool itself uses.
    TForm1 &openReal() {
        window = std::make_unique<TForm1>();
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return *window;
    }
    Names filesOnDisk() const {
        Names names;
        for (const auto &entry : std::filesystem::directory_iterator(files))
            names.insert(QString::fromStdString(entry.path().filename().string()));
        return names;
    }
    // The names the dialog lists once its folder has been read.
    static Names listed(QFileDialog *dialog) {
        auto *view = dialog->findChild<QListView *>(QStringLiteral("listView"));
        if (!view) return {};
        Names names;
        const QModelIndex folder = view->rootIndex();
        for (int row = 0; row < view->model()->rowCount(folder); ++row)
            names.insert(view->model()->index(row, 0, folder).data().toString());
        return names;
    }
    static bool listsSoon(QFileDialog *dialog, const Names &expected) {
        return QTest::qWaitFor([&] { return listed(dialog) == expected; }, 5000);
    }
    // Types into the dialog's name box, replacing what it held, and presses Enter.
    static void enterName(QFileDialog *dialog, const QString &name) {
        auto *box = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(box, nullptr);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, name);
        QTest::keyClick(box, Qt::Key_Return);
    }
    static QFileDialog *fileDialog(QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        EXPECT_NE(dialog, nullptr) << modal->windowTitle().toStdString();
        return dialog;
    }

    std::filesystem::path files, workingFolder;
};

TEST_F(RealDialogsTest, OpenTakesPatternsAsFiltersAndOpensOnlyARealName) {
    TForm1 &w = openReal();
    const QString before = w.Memo2->toPlainText();
    const QString folder = QString::fromStdString(files.string());
    ModalDriver operatorAt;
    operatorAt.then([&](QWidget *modal) {
        QFileDialog *dialog = fileDialog(modal);
        ASSERT_NE(dialog, nullptr);
        auto *box = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), "*.txt");
        dialog->setDirectory(folder);
        EXPECT_TRUE(listsSoon(dialog, {"receipt.txt"})) << "the text filter";

        // Enter on a pattern filters the list and keeps the dialog open, whatever the filter.
        enterName(dialog, "*.dat");
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(listsSoon(dialog, {"notes.dat"}));
        EXPECT_EQ(box->text(), "*.dat");
        enterName(dialog, "?EADM?");
        EXPECT_TRUE(listsSoon(dialog, {"README"}));
        enterName(dialog, "*.txt");
        EXPECT_TRUE(dialog->isVisible());

        // The filter for any file keeps its label and lists names without a dot too.
        auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        ASSERT_EQ(types->count(), 2);
        EXPECT_EQ(types->itemText(0), QStringLiteral("Текстовый (*.txt)"));
        EXPECT_EQ(types->itemText(1), QStringLiteral("Любой файл (*.*)"));
        QTest::keyClick(types, Qt::Key_Down);
        EXPECT_TRUE(listsSoon(dialog, {"README", "notes.dat", "receipt.txt"}));
        enterName(dialog, "*.*");
        EXPECT_TRUE(listsSoon(dialog, {"README", "notes.dat", "receipt.txt"}));

        enterName(dialog, "README");
    });
    w.N2->trigger();
    EXPECT_TRUE(operatorAt.allStepsRan());
    EXPECT_TRUE(operatorAt.unexpected.empty()) << operatorAt.unexpected.front().toStdString();
    EXPECT_NE(w.Memo2->toPlainText(), before);
    EXPECT_TRUE(w.Memo2->toPlainText().startsWith("from README"));
    EXPECT_EQ(filesOnDisk(), Names({"README", "notes.dat", "receipt.txt"}));
}

TEST_F(RealDialogsTest, SaveNeverWritesAPatternAndSavesNothingUntilARealName) {
    TForm1 &w = openReal();
    const QString folder = QString::fromStdString(files.string());
    ModalDriver operatorAt;
    operatorAt.then([&](QWidget *modal) {
        QFileDialog *dialog = fileDialog(modal);
        ASSERT_NE(dialog, nullptr);
        // Enter at once on the name the dialog starts with, in the folder it starts in.
        EXPECT_EQ(std::filesystem::path(dialog->directory().absolutePath().toStdString()), files);
        auto *box = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(box, nullptr);
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(listsSoon(dialog, {"receipt.txt"}));
        for (const QString &pattern : QStringList{"*.txt", "*", "receipt.t?t", folder + "/*.dat"}) {
            enterName(dialog, pattern);
            EXPECT_TRUE(dialog->isVisible()) << pattern.toStdString();
        }
        EXPECT_TRUE(listsSoon(dialog, {"notes.dat"}));
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    w.N3->trigger();
    EXPECT_TRUE(operatorAt.allStepsRan());
    // No "saved" box and no file named by a pattern.
    EXPECT_TRUE(operatorAt.unexpected.empty()) << operatorAt.unexpected.front().toStdString();
    EXPECT_EQ(filesOnDisk(), Names({"README", "notes.dat", "receipt.txt"}));

    // A real name is saved, in the folder the dialog was left in.
    operatorAt.then([&](QWidget *modal) { enterName(fileDialog(modal), "saved.txt"); });
    operatorAt.then([&](QWidget *modal) {
        EXPECT_EQ(accessibleName(modal->findChild<QLabel *>("qt_msgbox_label")),
                  QStringLiteral("Файл  сохранен."));
        QTest::keyClick(modal, Qt::Key_Return);
    });
    w.N3->trigger();
    EXPECT_TRUE(operatorAt.allStepsRan());
    EXPECT_TRUE(operatorAt.unexpected.empty()) << operatorAt.unexpected.front().toStdString();
    EXPECT_TRUE(std::filesystem::exists(files / "saved.txt"));
}

TEST_F(RealDialogsTest, AMessageBoxShowsMarkupAsTyped) {
    TForm1 &w = openReal();
    w.ComboBox2->lineEdit()->selectAll();
    QTest::keyClicks(w.ComboBox2->lineEdit(), "<b>96</b>");
    ModalDriver operatorAt;
    operatorAt.then([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(accessibleName(box->findChild<QLabel *>("qt_msgbox_label")),
                  QStringLiteral("'<b>96</b>' is not a valid integer value."));
        QTest::keyClick(box, Qt::Key_Return);
    });
    click(w.Button4);
    EXPECT_TRUE(operatorAt.allStepsRan());
    EXPECT_TRUE(operatorAt.unexpected.empty()) << operatorAt.unexpected.front().toStdString();
}

// While a modal dialog is open, bytes the register sends keep being drained: a flood larger than
// the line's buffers goes through to its end (an undrained line would stop the sender), the
// dialog's event loop keeps turning, and the next exchange after it is clean.
TEST_F(RealDialogsTest, TheIdleDrainRunsWhileAModalDialogIsOpen) {
    constexpr std::size_t kFlood = 100000;
    register_ = std::make_unique<SimProcess>(
        std::vector<std::string>{"--name", "COM1", "--flood-on-usr1", std::to_string(kFlood)},
        portDir.string());
    TForm1 &w = openReal();
    click(w.Button4);
    ASSERT_EQ(w.probeAnswer(), "06");
    const QString ready = panel1();

    struct Opener {
        const char *what;
        std::function<void()> open;
    };
    const Opener openers[] = {
        {"message box",
         [&] {
             w.PageControl1->setCurrentIndex(2);
             w.Memo2->clear();
             click(w.Button48); // "nothing to print"
         }},
        {"file dialog", [&] { w.N2->trigger(); }},
    };
    for (const Opener &opener : openers) {
        SCOPED_TRACE(opener.what);
        const std::size_t sentBefore = register_->bytesSent().size();
        ModalDriver operatorAt;
        operatorAt.then([&](QWidget *modal) {
            register_->sendSignal(SIGUSR1);
            bool through = false;
            for (int tick = 0; tick < 300 && !through; ++tick) {
                const auto start = std::chrono::steady_clock::now();
                QTest::qWait(100);
                EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
                through = register_->bytesSent().size() >= sentBefore + kFlood;
            }
            EXPECT_TRUE(through) << "the flood stalled";
            EXPECT_TRUE(modal->isVisible());
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        opener.open();
        EXPECT_TRUE(operatorAt.allStepsRan());
        QTest::qWait(200); // what came last is drained by the idle window
        EXPECT_TRUE(w.commPortDriver().Connected());
        click(w.Button15);
        EXPECT_EQ(w.probeAnswer(), "06");
        EXPECT_EQ(panel1(), ready);
    }
}

} // namespace
