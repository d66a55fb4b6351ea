// Network port names: which names are network ports, and what a well-formed one holds.
#include "link/network_port_name.h"

#include <gtest/gtest.h>

namespace tarvel {
namespace {

TEST(NetworkPortName, ReadsTheTwoFormsAndRefusesTheRest) {
    using P = NetworkPortName::Protocol;
    struct Case {
        const char *name;
        bool network; // taken as a network port at all
        bool wellFormed;
        // What a well-formed name reads as; the refused names leave them out.
        P protocol = P::RawTcp;
        const char *host = nullptr;
        const char *port = nullptr;
        const char *shown = nullptr;
    };
    const Case cases[] = {
        {"tcp://127.0.0.1:4000", true, true, P::RawTcp, "127.0.0.1", "4000", "127.0.0.1:4000"},
        {"rfc2217://till-7.shop.lan:2217", true, true, P::Rfc2217, "till-7.shop.lan", "2217",
         "till-7.shop.lan:2217"},
        {"RFC2217://[::1]:7000", true, true, P::Rfc2217, "::1", "7000", "[::1]:7000"},
        {"TCP://host:65535", true, true, P::RawTcp, "host", "65535", "host:65535"},
        {"tcp://host:0", true, false},
        {"tcp://host:65536", true, false},
        {"tcp://host:", true, false},
        {"tcp://:4000", true, false},
        {"tcp://host", true, false},
        {"tcp://host:4000/", true, false},
        {"tcp://ho st:4000", true, false},
        {"tcp://[::1:4000", true, false},
        {"tcp://[::1]4000", true, false},
        {"tcp://::1:4000", true, false}, // an IPv6 address needs its brackets
        {"rfc2217://host:+80", true, false},
        {"COM1", false, false},
        {"/dev/ttyS0", false, false},
        {"telnet://host:23", false, false},
        {"tcp:/host:4000", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isNetworkPortName(c.name), c.network);
        const std::optional<NetworkPortName> parsed = parseNetworkPortName(c.name);
        ASSERT_EQ(parsed.has_value(), c.wellFormed);
        if (!parsed) continue;
        EXPECT_EQ(parsed->protocol, c.protocol);
        EXPECT_EQ(parsed->host, c.host);
        EXPECT_EQ(parsed->port, c.port);
        EXPECT_EQ(parsed->hostAndPort(), c.shown);
    }
}

TEST(NetworkPortName, ANulInTheNameIsNoAddress) {
    EXPECT_FALSE(parseNetworkPortName(std::string("tcp://host\0x:4000", 17)));
}

} // namespace
} // namespace tarvel
