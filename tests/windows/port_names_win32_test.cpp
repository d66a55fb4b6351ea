// Port names as Windows knows them, and what the port does with a name that is no serial port.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "link/comm_port_driver.h"
#include "link/port_names.h"

namespace tarvel {
namespace {

struct NameCase {
    const char *typed;
    const char *opened; // nullptr: no such port
};

TEST(WindowsPortNames, ResolveToTheSystemsOwnDeviceNames) {
    const NameCase cases[] = {
        {"COM1", "\\\\.\\COM1"},          {"com3", "\\\\.\\COM3"},
        {"COM10", "\\\\.\\COM10"}, // the plain name of COM10 and up would be a file
        {"COM255", "\\\\.\\COM255"},      {"\\\\.\\COM12", "\\\\.\\COM12"},
        {"\\\\.\\CNCA0", "\\\\.\\CNCA0"}, {"CNCA0", "\\\\.\\CNCA0"},
        {"C:\\ports\\x", "C:\\ports\\x"}, {"", nullptr},
    };
    for (const NameCase &c : cases) {
        const ResolvedPort resolved = resolvePortName(c.typed, PortNameContext{});
        EXPECT_EQ(resolved.found, c.opened != nullptr) << c.typed;
        if (c.opened) {
            EXPECT_EQ(resolved.path, c.opened) << c.typed;
        }
    }
    EXPECT_FALSE(resolvePortName(std::string("COM1\0COM2", 9), PortNameContext{}).found);
}

TEST(WindowsPortNames, TheOperatorsMappingComesBeforeTheComNumber) {
    PortNameContext context;
    context.mapping["COM3"] = "\\\\.\\COM7";
    EXPECT_EQ(resolvePortName("COM3", context).path, "\\\\.\\COM7");
    EXPECT_EQ(resolvePortName("COM4", context).path, "\\\\.\\COM4");
}

TEST(WindowsPort, AMissingPortSaysSo) {
    TCommPortDriver port;
    port.setPortName("COM200");
    EXPECT_FALSE(port.Connect());
    EXPECT_FALSE(port.Connected());
    EXPECT_EQ(port.lastOpenFailure().kind, PortOpenFailure::Kind::NoSuchPort);
    EXPECT_EQ(port.lastOpenFailure().device, "\\\\.\\COM200");
    EXPECT_FALSE(port.lastOpenFailure().systemText.empty());
    std::uint8_t byte = 7;
    EXPECT_FALSE(port.SendByte(0x05));
    EXPECT_FALSE(port.ReadByte(byte));
    EXPECT_EQ(byte, 7);
}

// A typed path to a file is opened only to see it is no serial device: closed again untouched.
TEST(WindowsPort, AFileIsNoPortAndStaysAsItWas) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("tarvel-not-a-port-" + std::to_string(GetCurrentProcessId()));
    { std::ofstream(file, std::ios::binary) << "keep"; }
    TCommPortDriver port;
    port.setPortName(file.string());
    EXPECT_FALSE(port.Connect());
    EXPECT_EQ(port.lastOpenFailure().kind, PortOpenFailure::Kind::NotATerminal);
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
    in.close();
    std::filesystem::remove(file);
}

} // namespace
} // namespace tarvel
