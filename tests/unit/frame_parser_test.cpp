// The reply frame parser on its own: what each byte is taken for, the frame with its escapes
// undone, and where the frame ends when the bytes stop at any point.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "link/control_bytes.h"
#include "link/frame_parser.h"
#include "link/hex_text.h"

namespace tarvel {
namespace {

using namespace ctl;
using Bytes = std::vector<std::uint8_t>;
using Role = FrameParser::Role;

constexpr std::uint8_t kChecksum = 0x5A;

// One letter a role, so a case reads as a line: O outside, S start, D data, E escaped byte,
// X the ending ETX, C checksum.
char letter(Role role) {
    switch (role) {
    case Role::Outside:
        return 'O';
    case Role::Start:
        return 'S';
    case Role::Data:
        return 'D';
    case Role::Escaped:
        return 'E';
    case Role::End:
        return 'X';
    case Role::Checksum:
        return 'C';
    }
    return '?';
}

struct Case {
    const char *name;
    Bytes wire;
    std::string roles;
    std::string frame; // as ReplyHex holds it
    bool ended;
};

TEST(FrameParser, TakesEachByteForWhatItIs) {
    const std::vector<Case> cases = {
        {"empty frame", {STX, ETX, kChecksum}, "SXC", "0203", true},
        {"escaped ETX inside the data",
         {STX, 0x41, DLE, ETX, 0x42, ETX, kChecksum},
         "SDDEDXC",
         "0241034203",
         true},
        {"escaped DLE just before the end",
         {STX, 0x41, DLE, DLE, ETX, kChecksum},
         "SDDEXC",
         "02411003",
         true},
        {"DLE DLE, then DLE ETX, then the end",
         {STX, DLE, DLE, DLE, ETX, ETX, kChecksum},
         "SDEDEXC",
         "02100303",
         true},
        {"a DLE before any other byte is data",
         {STX, 0x41, DLE, 0x42, ETX, kChecksum},
         "SDDDXC",
         "0241104203",
         true},
        {"bytes before STX, an ETX and a DLE among them",
         {0x00, NAK, ETX, DLE, ACK, STX, 0x41, ETX, kChecksum},
         "OOOOOSDXC",
         "024103",
         true},
        {"a second STX is data", {STX, STX, ETX, kChecksum}, "SDXC", "020203", true},
        {"bytes after the checksum are no part of it",
         {STX, ETX, kChecksum, STX, 0x41, ETX},
         "SXCOOO",
         "0203",
         true},
        {"a trailing DLE stays until the next byte decides",
         {STX, 0x41, DLE},
         "SDD",
         "024110",
         false},
        {"nothing but bytes before STX", {0x00, ETX, EOT}, "OOO", "", false},
    };
    for (const Case &c : cases) {
        FrameParser parser;
        std::string roles;
        for (const std::uint8_t byte : c.wire)
            roles += letter(parser.add(byte));
        EXPECT_EQ(roles, c.roles) << c.name;
        EXPECT_EQ(bytesToHex(parser.frame()), c.frame) << c.name;
        EXPECT_EQ(parser.ended(), c.ended) << c.name;
        // The wire holds every byte from the STX through the checksum, and nothing outside.
        const std::size_t start = c.roles.find('S');
        const std::size_t onWire =
            start == std::string::npos ? 0 : c.roles.find_last_not_of('O') - start + 1;
        EXPECT_EQ(parser.wire().size(), onWire) << c.name;
    }
}

// A frame whose bytes stop after each byte in turn: it ends only at its unescaped ETX, never at
// the escaped one, and a DLE at the cut stands as data until its next byte comes.
TEST(FrameParser, AFrameCutAtEveryByte) {
    const Bytes wire = {STX, 0x41, 0x00, DLE, DLE, DLE, ETX, 0x24, ETX, kChecksum};
    struct Cut {
        std::string frame;
        bool ended;
        bool escapePending;
    };
    const std::vector<Cut> cuts = {
        {"", false, false},
        {"02", false, false},
        {"0241", false, false},
        {"024100", false, false},
        {"02410010", false, true},
        {"02410010", false, false},
        {"0241001010", false, true},
        {"0241001003", false, false},
        {"024100100324", false, false},
        {"02410010032403", true, false},
        {"02410010032403", true, false},
    };
    ASSERT_EQ(cuts.size(), wire.size() + 1);
    for (std::size_t n = 0; n <= wire.size(); ++n) {
        FrameParser parser;
        for (std::size_t i = 0; i < n; ++i)
            parser.add(wire[i]);
        EXPECT_EQ(bytesToHex(parser.frame()), cuts[n].frame) << "after " << n << " bytes";
        EXPECT_EQ(parser.ended(), cuts[n].ended) << "after " << n << " bytes";
        EXPECT_EQ(parser.escapePending(), cuts[n].escapePending) << "after " << n << " bytes";
        EXPECT_EQ(parser.hasChecksum(), n == wire.size()) << "after " << n << " bytes";
        EXPECT_EQ(parser.escapes(), n >= 7 ? 2U : n >= 5 ? 1U : 0U) << "after " << n << " bytes";
    }
}

TEST(FrameParser, KeepsTheWireAndTheChecksumAndStartsAfreshAfterReset) {
    FrameParser parser;
    const Bytes wire = {STX, 0x00, DLE, ETX, ETX, 0x77};
    for (const std::uint8_t byte : wire)
        parser.add(byte);
    EXPECT_EQ(parser.wire(), wire);
    EXPECT_EQ(bytesToHex(parser.frame()), "02000303");
    ASSERT_TRUE(parser.hasChecksum());
    EXPECT_EQ(parser.checksum(), 0x77);

    parser.reset();
    EXPECT_FALSE(parser.started());
    EXPECT_EQ(parser.add(0x41), Role::Outside);
    EXPECT_EQ(parser.add(STX), Role::Start);
    EXPECT_EQ(bytesToHex(parser.frame()), "02");
    EXPECT_EQ(parser.escapes(), 0U);
    EXPECT_FALSE(parser.hasChecksum());
}

} // namespace
} // namespace tarvel
