#include "bridge/origin.hpp"

#include <gtest/gtest.h>

namespace brindlex {
namespace {

TEST(OriginParsing, ReadsSchemeHostAndPort) {
  struct Case {
    const char* address;
    Origin expected;
  };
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

TEST(OriginParsing, RejectsWhatHasNoHierarchicalOrigin) {
  for (const char* address : {"null", "", "localhost:8080", "example.com/app", "mailto:a@b", "http://", "http://h:99999/",
                              "http://h:8x/", "http://[::1/", "1http://h/", "http://a:b:", "http://a:b:80/",
                              "http://h:-0/", "http://h:+80/"}) {
    EXPECT_FALSE(parse_origin(address)) << address;
  }
}

}  // namespace
}  // namespace brindlex
