/*
 * Checks how addresses become origins of scheme, host and port, which origins count as a secure
 * server, and how an origin is written back. Each test walks a table of addresses and names the
 * address when a check fails. The secure and writing tests stop at an address that doesn't parse,
 * since they go on to use the origin.
 */
#include "bridge/origin.hpp"

#include <utility>

#include <gtest/gtest.h>

namespace brindlex {
namespace {

TEST(OriginParsing, ReadsSchemeHostAndPort) {
  struct Case {
    const char* address;
    Origin expected;
  };
  // Hosts are lowercased, user details dropped and IPv6 brackets kept. A missing port becomes the
  // scheme's default, such as 443, or -1 for a scheme with none.
  for (const auto& c : {Case{"https://Example.COM/a?b#c", {"https", "example.com", 443}},
                        Case{"http://127.0.0.1:8080", {"http", "127.0.0.1", 8080}},
                        Case{"http://user:pw@host:81/", {"http", "host", 81}},
                        Case{"http://[::1]:9000/x", {"http", "[::1]", 9000}},
                        Case{"brindlex://localhost", {"brindlex", "localhost", -1}},
                        Case{"brindlex://localhost/index.html", {"brindlex", "localhost", -1}}}) {
    const auto origin = parse_origin(c.address);
    ASSERT_TRUE(origin) << c.address;
    EXPECT_EQ(*origin, c.expected) << c.address;
  }
}

// The loopback test reads addresses the way the system does, each
// platform through its own parser; both must draw the same line.
TEST(SecureServerOrigin, TrustsHttpsAndPlainHttpOnThisMachineOnly) {
  struct Case {
    const char* address;
    bool secure;
  };
  // The whole 127 range counts as this machine, but only with four plain decimal parts: "127.1"
  // and "0x7f.0.0.1" are refused. IPv6 loopback passes in short and long form, and ws fails even
  // on loopback.
  for (const auto& c : {Case{"https://example.com", true}, Case{"http://localhost:8080", true},
                        Case{"http://127.0.0.1:8080", true}, Case{"http://127.200.3.4", true},
                        Case{"http://[::1]:9000", true}, Case{"http://[0:0:0:0:0:0:0:1]", true},
                        Case{"http://example.com", false}, Case{"http://128.0.0.1", false},
                        Case{"http://127.-1.0.1", false}, Case{"http://127.1", false},
                        Case{"http://0x7f.0.0.1", false}, Case{"http://[::2]", false},
                        Case{"http://[::]", false}, Case{"ws://127.0.0.1", false}}) {
    const auto origin = parse_origin(c.address);
    // Without this, an address that fails to parse could pass for one judged insecure.
    ASSERT_TRUE(origin) << c.address;
    EXPECT_EQ(is_secure_server_origin(*origin), c.secure) << c.address;
  }
}

TEST(OriginParsing, RejectsWhatHasNoHierarchicalOrigin) {
  // Ports must be plain digits within range, so 99999, "8x", "-0" and "+80" all fail.
  // "localhost:8080" has no "//" after its colon, and a scheme can't start with a digit.
  for (const char* address : {"null", "", "localhost:8080", "example.com/app", "mailto:a@b", "http://", "http://h:99999/",
                              "http://h:8x/", "http://[::1/", "1http://h/", "http://a:b:", "http://a:b:80/",
                              "http://h:-0/", "http://h:+80/"}) {
    EXPECT_FALSE(parse_origin(address)) << address;
  }
}

// Pushed results are redeemed against the origin written as documents
// write it, default port left out.
TEST(OriginSerialising, LeavesOutOnlyTheDefaultPort) {
  // Port 80 is left out for http just as 443 is for https, and an origin whose port is -1 is
  // written without one.
  for (const auto& [address, written] : {std::pair{"https://example.com/app", "https://example.com"},
                                         std::pair{"https://example.com:8443/", "https://example.com:8443"},
                                         std::pair{"http://127.0.0.1:80/", "http://127.0.0.1"},
                                         std::pair{"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
                                         std::pair{"brindlex://localhost/failure.html", "brindlex://localhost"}}) {
    const auto origin = parse_origin(address);
    ASSERT_TRUE(origin) << address;
    EXPECT_EQ(serialized_origin(*origin), written) << address;
  }
}

}  // namespace
}  // namespace brindlex
