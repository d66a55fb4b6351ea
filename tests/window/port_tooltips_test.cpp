// The port box's tooltips on a fake device tree: each item says what its name is right now.
#include "window_fixture.h"

#include "app/port_tooltips.h"

#include <QAbstractItemView>
#include <QLineEdit>

#include <fstream>
#include <unistd.h>

#include "support/sim_process.h"

using tarvel::testing::WindowTest;
namespace fs = std::filesystem;

namespace {

// Checks the tooltip of each port box item against devices prepared for the test. Three tests
// build device and system folders under the test root and point the box's PortToolTips at them
// once the window is open. The last two set TARVEL_PORT_DIR again before opening the window, so
// the items follow a port folder instead. Either way the list has to be opened before the tooltips
// are read, because that is when they are brought up to date.
class PortToolTipsTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The machine's own order of devices, not the port folder of the other window tests.
        unsetenv("TARVEL_PORT_DIR");
        // adapter() puts its link in this folder, and creating a link does not create missing
        // parent folders.
        fs::create_directories(dev() / "serial" / "by-id");
    }
    fs::path dev() const { return root / "dev"; }
    fs::path sys() const { return root / "sys"; }

    // An empty file takes the place of the device node, and the number in the system folder's type
    // file tells a real UART from an empty slot: below, type 4 gets an item and type 0 gets none.
    void uart(const std::string &name, int type) {
        std::ofstream(dev() / name);
        fs::create_directories(sys() / "class" / "tty" / name);
        std::ofstream(sys() / "class" / "tty" / name / "type") << type << "\n";
    }
    void adapter(const std::string &name, const std::string &byId) {
        std::ofstream(dev() / name);
        // The target is relative to the link's own folder: from dev/serial/by-id, "../../ttyUSB0"
        // climbs back to dev/ttyUSB0.
        fs::create_symlink("../../" + name, dev() / "serial" / "by-id" / byId);
    }
    TForm1 &openOnFakeTree() {
        TForm1 &w = open();
        // PortToolTips is a child of the box, so the roots can be replaced only once the window
        // exists; tooltips count for the fake tree from the next opening on.
        w.ComboBox1->findChild<PortToolTips *>()->setDeviceRoots(dev().string(), sys().string());
        return w;
    }
    // Returns one entry per item, in item order, with an empty string where an item has no
    // tooltip. The list is hidden again so that the next call is a new opening.
    QStringList toolTipsOnOpening(QComboBox *box) {
        box->showPopup();
        EXPECT_TRUE(box->view()->isVisible());
        QStringList tips;
        for (int i = 0; i < box->count(); ++i)
            tips << box->itemData(i, Qt::ToolTipRole).toString();
        box->hidePopup();
        return tips;
    }
    QString at(const std::string &name) const {
        return QString::fromStdString((dev() / name).string());
    }
};

TEST_F(PortToolTipsTest, EachItemNamesItsDeviceAndWhatItIs) {
    uart("ttyS0", 4);
    uart("ttyS1", 0); // no hardware behind it
    adapter("ttyUSB0", "usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0");
    adapter("ttyACM0", "usb-Arduino_Uno_7573-if00");
    // The operator's own name for an adapter comes from the settings file.
    fs::create_directories(configDir);
    // Written before the window opens, so that the name is there when the settings are read.
    std::ofstream(settingsFile()) << "[Ports]\nCOM7=" << (dev() / "ttyUSB0").string() << "\n";

    TForm1 &w = openOnFakeTree();
    const QString none = QStringLiteral("нет устройства");
    const QString ftdi =
        at("ttyUSB0") + QStringLiteral(" — USB-адаптер usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0");
    // ttyS1 is passed over, so COM1 to COM3 go to ttyS0, ttyACM0 and ttyUSB0, in that order
    // although ttyACM0 was created last. COM7 repeats the ttyUSB0 text because the settings name
    // that device; the other five have nothing behind them.
    const QStringList expected{at("ttyS0") + QStringLiteral(" — встроенный UART"),
                               at("ttyACM0") +
                                   QStringLiteral(" — USB-адаптер usb-Arduino_Uno_7573-if00"),
                               ftdi,
                               none,
                               none,
                               none,
                               ftdi,
                               none,
                               none};
    EXPECT_EQ(toolTipsOnOpening(w.ComboBox1).join('\n').toStdString(),
              expected.join('\n').toStdString());
    // The items themselves keep their names.
    EXPECT_EQ(w.ComboBox1->itemText(0), "COM1");
    EXPECT_EQ(w.ComboBox1->itemText(8), "COM9");
}

TEST_F(PortToolTipsTest, AnAdapterPluggedInWhileTheToolRunsShowsOnTheNextOpening) {
    TForm1 &w = openOnFakeTree();
    EXPECT_EQ(toolTipsOnOpening(w.ComboBox1).first().toStdString(), "нет устройства");

    // The window stays open between the two openings, so a tooltip kept from the first would still
    // say there is no device.
    adapter("ttyUSB0", "usb-Prolific_PL2303-if00-port0");
    EXPECT_EQ(toolTipsOnOpening(w.ComboBox1).first().toStdString(),
              (dev() / "ttyUSB0").string() + " — USB-адаптер usb-Prolific_PL2303-if00-port0");
}

TEST_F(PortToolTipsTest, OpeningTheListKeepsADevicePathTheOperatorTyped) {
    adapter("ttyUSB0", "usb-A-if00-port0");
    TForm1 &w = openOnFakeTree();
    w.ComboBox1->lineEdit()->selectAll();
    // This path matches no item, as the fake tree holds only ttyUSB0, so the text can survive only
    // by being left alone.
    QTest::keyClicks(w.ComboBox1->lineEdit(), "/dev/ttyUSB7");

    toolTipsOnOpening(w.ComboBox1);
    EXPECT_EQ(w.ComboBox1->currentText(), "/dev/ttyUSB7");
    EXPECT_EQ(w.StatusPanel0->text(), "/dev/ttyUSB7");
}

// A port folder's entries read as what they lead to: the device named, and when a connect would
// refuse it, why, in the connect's words.
TEST_F(PortToolTipsTest, EachEntryNamesTheDeviceItLeadsToAndWhyItCannotBeUsed) {
    // Puts back the variable that SetUp removed; it has to be in place before the window opens.
    setenv("TARVEL_PORT_DIR", portDir.c_str(), 1);
    std::ofstream(root / "receipt.txt") << "keep";
    fs::create_symlink("/dev/null", portDir / "COM1");
    fs::create_symlink(root / "receipt.txt", portDir / "COM2");
    register_ = std::make_unique<tarvel::testing::SimProcess>(
        std::vector<std::string>{"--name", "COM3"}, portDir.string());
    // A link whose target does not exist; it must read the same as COM5, which has no entry at
    // all.
    fs::create_symlink(root / "gone", portDir / "COM4");
    TForm1 &w = open();
    const QStringList tips = toolTipsOnOpening(w.ComboBox1);
    ASSERT_EQ(tips.size(), 9);
    EXPECT_EQ(tips[0], QStringLiteral("/dev/null — не последовательный порт"));
    // The tooltip names the resolved target, so the expected path is resolved too, in case the
    // test root itself lies behind a link.
    EXPECT_EQ(tips[1], QString::fromStdString(fs::canonical(root / "receipt.txt").string()) +
                           QStringLiteral(" — не последовательный порт"));
    const QString pty = QString::fromStdString(fs::canonical(portDir / "COM3").string());
    EXPECT_TRUE(pty.startsWith("/dev/")) << pty.toStdString();
    EXPECT_EQ(tips[2], pty + QStringLiteral(" — последовательный порт"));
    EXPECT_EQ(tips[3], QStringLiteral("нет устройства"));
    EXPECT_EQ(tips[4], QStringLiteral("нет устройства"));
    // The connect refuses the first two with the same words.
    w.ComboBox1->setEditText("COM1");
    click(w.Button4);
    EXPECT_TRUE(w.StatusPanel1->toolTip().contains(QStringLiteral("не последовательный порт")))
        << w.StatusPanel1->toolTip().toStdString();
}

// A device the operator may not open names the group that may: only testable without root.
TEST_F(PortToolTipsTest, ADeviceWithoutAccessNamesItsGroup) {
    if (geteuid() == 0) GTEST_SKIP() << "root may open every device";
    setenv("TARVEL_PORT_DIR", portDir.c_str(), 1);
    register_ = std::make_unique<tarvel::testing::SimProcess>(
        std::vector<std::string>{"--name", "COM1"}, portDir.string());
    const fs::path device = fs::canonical(portDir / "COM1");
    // Changes the device behind the link. The simulator already has it open, and a later change of
    // mode does not affect open descriptors.
    fs::permissions(device, fs::perms::none);
    TForm1 &w = open();
    const QString tip = toolTipsOnOpening(w.ComboBox1).value(0);
    // Only the start is compared, because the group's name depends on the machine.
    EXPECT_TRUE(tip.startsWith(QString::fromStdString(device.string()) +
                               QStringLiteral(" — нет доступа: группа ")))
        << tip.toStdString();
}

} // namespace
