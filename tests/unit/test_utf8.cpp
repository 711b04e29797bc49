/*
 * Checks that lossy_utf8 passes well-formed UTF-8 through unchanged and puts U+FFFD, the bytes EF
 * BF BD, where input cannot be decoded.
 */
#include "base/utf8.hpp"

#include <gtest/gtest.h>

namespace brindlex {
namespace {

struct LossyCase {
  std::string_view input;
  std::string_view expected;
};

class LossyUtf8 : public ::testing::TestWithParam<LossyCase> {};

TEST_P(LossyUtf8, ReplacesEachMaximalInvalidSubpart) {
  EXPECT_EQ(lossy_utf8(GetParam().input), GetParam().expected);
}

// The number of replacements matters: E2 82 is a valid start cut short and yields one, while C0
// can begin no sequence and A0 cannot follow ED, so there each byte yields its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, LossyUtf8,
    ::testing::Values(LossyCase{"plain.md", "plain.md"}, LossyCase{"caf\xC3\xA9", "caf\xC3\xA9"},
                      LossyCase{"caf\xE9.md", "caf\xEF\xBF\xBD.md"},                // Latin-1 é
                      LossyCase{"\xE2\x82", "\xEF\xBF\xBD"},                        // truncated sequence
                      LossyCase{"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},            // overlong form
                      LossyCase{"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
                      LossyCase{"a\xF0\x9F\x98\x80z", "a\xF0\x9F\x98\x80z"}));

}  // namespace
}  // namespace brindlex
