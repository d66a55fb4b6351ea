// Port names: the port folder, the operator's mapping and the real-device order of COMn.
#include "link/port_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using tarvel::PortNameContext;
using tarvel::resolvePortName;

namespace {

// Checks which device path a port name resolves to, on a made-up machine of plain files and links
// under a temporary folder. uart and adapter plant the devices, the context carries the roots,
// mapping and port folder, and resolvePortName is asked for a path or a refusal. The cases build
// up the precedence: a port folder overrides the mapping, and the mapping overrides the device
// order.
class FakeMachine : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/tarvel-names-XXXXXX";
        root = mkdtemp(tmpl);
        context.devRoot = (root / "dev").string();
        context.sysRoot = (root / "sys").string();
        // Also makes dev itself, which the helpers need: an ofstream creates a file but not its
        // folder.
        fs::create_directories(root / "dev" / "serial" / "by-id");
    }
    void TearDown() override { fs::remove_all(root); }

    void uart(const std::string &name, int type) {
        std::ofstream(root / "dev" / name);
        fs::create_directories(root / "sys" / "class" / "tty" / name);
        std::ofstream(root / "sys" / "class" / "tty" / name / "type") << type << "\n";
    }
    void adapter(const std::string &name, const std::string &byId) {
        std::ofstream(root / "dev" / name);
        if (!byId.empty())
            fs::create_symlink("../../" + name, root / "dev" / "serial" / "by-id" / byId);
    }
    std::string dev(const std::string &name) { return (root / "dev" / name).string(); }

    fs::path root;
    PortNameContext context;
};

TEST_F(FakeMachine, ComNumbersFollowHardwareUartsThenAdaptersByStableName) {
    uart("ttyS0", 4);
    uart("ttyS1", 0); // no hardware behind it
    uart("ttyS2", 4);
    // Planted to tell number order from text order: as text ttyS10 would sort before ttyS2, but it
    // is expected after it.
    uart("ttyS10", 4);
    adapter("ttyUSB1", "usb-A_Adapter-if00-port0");
    adapter("ttyACM0", "usb-B_Modem-if00");
    adapter("ttyUSB0", "usb-C_Adapter-if00-port0");
    adapter("ttyUSB5", ""); // no by-id name: after the named ones

    EXPECT_EQ(tarvel::realSerialDevices(context),
              (std::vector<std::string>{dev("ttyS0"), dev("ttyS2"), dev("ttyS10"), dev("ttyUSB1"),
                                        dev("ttyACM0"), dev("ttyUSB0"), dev("ttyUSB5")}));
    EXPECT_EQ(resolvePortName("COM1", context).path, dev("ttyS0"));
    // Three working UARTs take COM1 to COM3, so the first adapter by by-id name, ttyUSB1, is COM4;
    // lower case is accepted too.
    EXPECT_EQ(resolvePortName("com4", context).path, dev("ttyUSB1"));
    // Seven devices were listed, so COM8 is one past the end, and COM0 lies below the first
    // number.
    EXPECT_FALSE(resolvePortName("COM8", context).found);
    EXPECT_FALSE(resolvePortName("COM0", context).found);
}

TEST_F(FakeMachine, AMachineWithOneAdapterFindsItAsCom1) {
    uart("ttyS0", 0);
    adapter("ttyUSB0", "usb-FTDI-if00-port0");
    EXPECT_EQ(resolvePortName("COM1", context).path, dev("ttyUSB0"));
}

TEST_F(FakeMachine, TheOperatorsMappingComesBeforeTheDeviceOrder) {
    adapter("ttyUSB0", "usb-A");
    context.mapping["COM3"] = "/dev/serial/by-id/usb-register";
    EXPECT_EQ(resolvePortName("COM3", context).path, "/dev/serial/by-id/usb-register");
    EXPECT_EQ(resolvePortName("COM1", context).path, dev("ttyUSB0"));
}

TEST_F(FakeMachine, APortFolderHoldsTheOnlyPortsThatExist) {
    adapter("ttyUSB0", "usb-A");
    fs::path ports = root / "ports";
    fs::create_directories(ports);
    fs::create_symlink("/dev/pts/99", ports / "COM2");
    context.portDir = ports.string();
    context.mapping["COM1"] = dev("ttyUSB0");

    EXPECT_EQ(resolvePortName("COM2", context).path, (ports / "COM2").string());
    EXPECT_FALSE(resolvePortName("COM1", context).found);
    EXPECT_FALSE(resolvePortName("..", context).found);
    EXPECT_FALSE(resolvePortName("", context).found);
    // The explicit length keeps the NUL and the x in the name. Cut at the NUL it would read COM2,
    // which exists in the folder, so the whole string must be judged.
    EXPECT_FALSE(resolvePortName(std::string("COM2\0x", 6), context).found);
    // A path would step outside the folder, to the machine's real devices or elsewhere.
    for (const std::string &path : {std::string("/dev/ttyUSB7"), (ports / "COM2").string(),
                                    std::string("../ports/COM2"), std::string("./COM2")})
        EXPECT_FALSE(resolvePortName(path, context).found) << path;
}

TEST_F(FakeMachine, AMappedDeviceHoldingANulIsNoPort) {
    adapter("ttyUSB0", "usb-A");
    context.mapping["COM3"] = dev("ttyUSB0") + std::string(1, '\0') + "x";
    context.mapping["COM4"] = "";
    EXPECT_FALSE(resolvePortName("COM3", context).found);
    EXPECT_FALSE(resolvePortName("COM4", context).found);
    // The same device by its plain path resolves, so the NUL is what got COM3 refused.
    EXPECT_EQ(resolvePortName(dev("ttyUSB0"), context).path, dev("ttyUSB0"));
}

} // namespace
