// The port inventory on a fake device and sysfs tree: what each COM name is right now.
#include "link/port_inventory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using tarvel::describePort;
using tarvel::describePorts;
using tarvel::PortDescription;
using tarvel::portDescriptionText;

namespace {

// Plants a throwaway device and sysfs tree in a temporary folder and checks how the inventory
// describes COM names against it. SetUp points the context's two roots into the tree, uart and
// adapter add devices as plain files, and a test then passes the context to describePort or
// describePorts and compares kind and text. Tests that need a mapping or a port folder set them on
// the same context. TearDown removes the tree afterwards.
class FakeInventory : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so the template has to be a writable array;
        // root copies the result before the array goes.
        char tmpl[] = "/tmp/tarvel-inventory-XXXXXX";
        root = mkdtemp(tmpl);
        context.devRoot = (root / "dev").string();
        context.sysRoot = (root / "sys").string();
        fs::create_directories(root / "dev" / "serial" / "by-id");
    }
    void TearDown() override { fs::remove_all(root); }

    void uart(const std::string &name, int type) {
        std::ofstream(root / "dev" / name);
        fs::create_directories(root / "sys" / "class" / "tty" / name);
        std::ofstream(root / "sys" / "class" / "tty" / name / "type") << type << "\n";
    }
    // An empty byId plants the device without a stable name. The link target is relative to by-id,
    // so ../../ttyUSB0 climbs through serial back to dev.
    void adapter(const std::string &name, const std::string &byId) {
        std::ofstream(root / "dev" / name);
        if (!byId.empty())
            fs::create_symlink("../../" + name, root / "dev" / "serial" / "by-id" / byId);
    }
    std::string dev(const std::string &name) { return (root / "dev" / name).string(); }

    fs::path root;
    tarvel::PortNameContext context;
};

TEST_F(FakeInventory, AUartTwoAdaptersAndAGapSayWhatTheyAre) {
    uart("ttyS0", 4);
    uart("ttyS1", 0); // no hardware behind it: no COM name
    adapter("ttyUSB0", "usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0");
    adapter("ttyACM0", "usb-Arduino_Uno_7573-if00");

    std::vector<PortDescription> ports = describePorts(context);
    ASSERT_EQ(ports.size(), 9u);
    struct Expected {
        const char *name;
        PortDescription::Kind kind;
        std::string text;
    };
    // The UART comes first, then the adapters by by-id name: usb-Arduino sorts before usb-FTDI, so
    // ttyACM0 is COM2 although ttyUSB0 was planted first.
    const Expected expected[] = {
        {"COM1", PortDescription::Kind::BuiltInUart, dev("ttyS0") + " — встроенный UART"},
        {"COM2", PortDescription::Kind::UsbAdapter,
         dev("ttyACM0") + " — USB-адаптер usb-Arduino_Uno_7573-if00"},
        {"COM3", PortDescription::Kind::UsbAdapter,
         dev("ttyUSB0") + " — USB-адаптер usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0"},
        {"COM4", PortDescription::Kind::None, "нет устройства"},
        {"COM9", PortDescription::Kind::None, "нет устройства"},
    };
    for (const Expected &e : expected) {
        SCOPED_TRACE(e.name);
        // The fourth character is the digit: for COM4, '4' - '1' is 3, the entry checked for an
        // empty device below. This works for one-digit numbers.
        int index = e.name[3] - '1';
        EXPECT_EQ(ports[index].name, e.name);
        EXPECT_EQ(ports[index].kind, e.kind);
        EXPECT_EQ(portDescriptionText(ports[index]), e.text);
    }
    EXPECT_TRUE(ports[3].device.empty());
}

TEST_F(FakeInventory, AnAdapterWithoutAStableNameIsStillAnAdapter) {
    adapter("ttyUSB3", "");
    PortDescription port = describePort("COM1", context);
    EXPECT_EQ(port.kind, PortDescription::Kind::UsbAdapter);
    EXPECT_EQ(portDescriptionText(port), dev("ttyUSB3") + " — USB-адаптер");
}

TEST_F(FakeInventory, AMappingToAByIdNameIsDescribedByThatName) {
    adapter("ttyUSB0", "usb-Prolific_PL2303-if00-port0");
    const std::string byId =
        (root / "dev" / "serial" / "by-id" / "usb-Prolific_PL2303-if00-port0").string();
    context.mapping["COM5"] = byId;
    context.mapping["COM6"] = (root / "dev" / "serial" / "by-id" / "usb-unplugged").string();

    PortDescription mapped = describePort("COM5", context);
    EXPECT_EQ(mapped.kind, PortDescription::Kind::UsbAdapter);
    EXPECT_EQ(portDescriptionText(mapped), byId + " — USB-адаптер usb-Prolific_PL2303-if00-port0");
    // An adapter named in the mapping but not plugged in is no device now.
    EXPECT_EQ(portDescriptionText(describePort("COM6", context)), "нет устройства");
}

TEST_F(FakeInventory, APortFolderEntryIsAnotherKindOfDevice) {
    adapter("ttyUSB0", "usb-A");
    fs::path ports = root / "ports";
    fs::create_directories(ports);
    // A plain file outside dev gives the link a target that exists but has no by-id name or sysfs
    // entry.
    std::ofstream(root / "pts-7");
    fs::create_symlink(root / "pts-7", ports / "COM2");
    context.portDir = ports.string();

    EXPECT_EQ(portDescriptionText(describePort("COM2", context)),
              (ports / "COM2").string() + " — другое устройство");
    EXPECT_EQ(describePort("COM1", context).kind, PortDescription::Kind::None);
}

TEST_F(FakeInventory, AnAdapterPluggedInLaterIsFoundOnTheNextLook) {
    EXPECT_EQ(describePort("COM1", context).kind, PortDescription::Kind::None);
    adapter("ttyUSB0", "usb-Late-if00-port0");
    // Same context object as before the plug-in, so the answer has to come from looking at the
    // tree again.
    EXPECT_EQ(describePort("COM1", context).byIdName, "usb-Late-if00-port0");
}

} // namespace
