// The port box's tooltips on a fake device tree: each item says what its name is right now.
#include "window_fixture.h"

#include "app/port_tooltips.h"

#include <QAbstractItemView>
#include <QLineEdit>

#include <fstream>

using tarvel::testing::WindowTest;
namespace fs = std::filesystem;

namespace {

class PortToolTipsTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The machine's own order of devices, not the port folder of the other window tests.
        unsetenv("TARVEL_PORT_DIR");
        fs::create_directories(dev() / "serial" / "by-id");
    }
    fs::path dev() const { return root / "dev"; }
    fs::path sys() const { return root / "sys"; }

    void uart(const std::string &name, int type) {
        std::ofstream(dev() / name);
        fs::create_directories(sys() / "class" / "tty" / name);
        std::ofstream(sys() / "class" / "tty" / name / "type") << type << "\n";
    }
    void adapter(const std::string &name, const std::string &byId) {
        std::ofstream(dev() / name);
        fs::create_symlink("../../" + name, dev() / "serial" / "by-id" / byId);
    }
    TForm1 &openOnFakeTree() {
        TForm1 &w = open();
        w.ComboBox1->findChild<PortToolTips *>()->setDeviceRoots(dev().string(), sys().string());
        return w;
    }
    QStringList toolTipsOnOpening(QComboBox *box) {
        box->showPopup();
        EXPECT_TRUE(box->view()->isVisible());
        QStringList tips;
        for (int i = 0; i < box->count(); ++i)
            tips << box->itemData(i, Qt::ToolTipRole).toString();
        box->hidePopup();
        return tips;
    }
    QString at(const std::string &name) const { return QString::fromStdString((dev() / name).string()); }
};

TEST_F(PortToolTipsTest, EachItemNamesItsDeviceAndWhatItIs) {
    uart("ttyS0", 4);
    uart("ttyS1", 0); // no hardware behind it
    adapter("ttyUSB0", "usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0");
    adapter("ttyACM0", "usb-Arduino_Uno_7573-if00");
    // The operator's own name for an adapter comes from the settings file.
    fs::create_directories(configDir);
    std::ofstream(settingsFile()) << "[Ports]\nCOM7=" << (dev() / "ttyUSB0").string() << "\n";

    TForm1 &w = openOnFakeTree();
    const QString none = QStringLiteral("нет устройства");
    const QString ftdi =
        at("ttyUSB0") + QStringLiteral(" — USB-адаптер usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0");
    const QStringList expected{at("ttyS0") + QStringLiteral(" — встроенный UART"),
                               at("ttyACM0") + QStringLiteral(" — USB-адаптер usb-Arduino_Uno_7573-if00"),
                               ftdi, none, none, none, ftdi, none, none};
    EXPECT_EQ(toolTipsOnOpening(w.ComboBox1).join('\n').toStdString(),
              expected.join('\n').toStdString());
    // The items themselves keep their names.
    EXPECT_EQ(w.ComboBox1->itemText(0), "COM1");
    EXPECT_EQ(w.ComboBox1->itemText(8), "COM9");
}

TEST_F(PortToolTipsTest, AnAdapterPluggedInWhileTheToolRunsShowsOnTheNextOpening) {
    TForm1 &w = openOnFakeTree();
    EXPECT_EQ(toolTipsOnOpening(w.ComboBox1).first().toStdString(), "нет устройства");

    adapter("ttyUSB0", "usb-Prolific_PL2303-if00-port0");
    EXPECT_EQ(toolTipsOnOpening(w.ComboBox1).first().toStdString(),
              (dev() / "ttyUSB0").string() + " — USB-адаптер usb-Prolific_PL2303-if00-port0");
}

TEST_F(PortToolTipsTest, OpeningTheListKeepsADevicePathTheOperatorTyped) {
    adapter("ttyUSB0", "usb-A-if00-port0");
    TForm1 &w = openOnFakeTree();
    w.ComboBox1->lineEdit()->selectAll();
    QTest::keyClicks(w.ComboBox1->lineEdit(), "/dev/ttyUSB7");

    toolTipsOnOpening(w.ComboBox1);
    EXPECT_EQ(w.ComboBox1->currentText(), "/dev/ttyUSB7");
    EXPECT_EQ(w.StatusPanel0->text(), "/dev/ttyUSB7");
}

} // namespace
