/*
 * Checks the readers that turn a call's JSON arguments into typed values or a refusal saying what
 * was expected. Each test builds an arguments object, wraps it with an operation name and reads
 * keys from it. Refusals are matched by a part of their text, so the rest of the wording may
 * change.
 */
#include "operations/operation_readers.hpp"

#include <gtest/gtest.h>

#include "case_names.hpp"

namespace brindlex {
namespace {

using nlohmann::json;

struct IntegerCase {
  const char* name;
  json value;
  std::optional<long long> expected;  // none: refused as "an integer"
};

class WholeNumbers : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(WholeNumbers, AreCheckedBeforeConversion) {
  const CallArguments arguments = json{{"n", GetParam().value}};
  const auto read = integer(OperationArguments{"host:menu|insert", arguments}, "n");
  if (GetParam().expected) {
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, *GetParam().expected);
  } else {
    ASSERT_FALSE(read);
    EXPECT_NE(read.error().find("an integer"), std::string::npos) << read.error();
  }
}

// 9007199254740992 is 2^53, up to which a double holds every whole number exactly; one more is
// refused although it fits a long long. 4.0 passes as it has no fraction, while the text "1" isn't
// converted.
INSTANTIATE_TEST_SUITE_P(
    Cases, WholeNumbers,
    ::testing::Values(IntegerCase{"Zero", 0, 0}, IntegerCase{"Negative", -3, -3}, IntegerCase{"WholeFloat", 4.0, 4},
                      IntegerCase{"Largest", 9007199254740992LL, 9007199254740992LL},
                      IntegerCase{"BeyondExact", 9007199254740993ULL, std::nullopt},
                      IntegerCase{"Fraction", 1.5, std::nullopt}, IntegerCase{"Text", "1", std::nullopt},
                      IntegerCase{"Null", nullptr, std::nullopt}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The key must be present even where null is allowed: "s" gives a reading that holds no string,
// while "absent" gives no reading.
TEST(OperationReaders, BooleansAndNullableStringsAreRequired) {
  const CallArguments arguments = json{{"b", true}, {"s", nullptr}, {"t", "x"}, {"n", 1}};
  const OperationArguments call{"host:tray|set_title", arguments};
  // The fallback is the opposite of the expected value, so a refused reading fails here too.
  EXPECT_EQ(boolean(call, "b").value_or(false), true);
  EXPECT_FALSE(boolean(call, "n"));
  EXPECT_FALSE(boolean(call, "absent"));
  const auto none = nullable_string(call, "s");
  ASSERT_TRUE(none);
  EXPECT_EQ(*none, std::nullopt);
  const auto text = nullable_string(call, "t");
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "x");
  const auto wrong = nullable_string(call, "n");
  ASSERT_FALSE(wrong);
  EXPECT_NE(wrong.error().find("a string or null"), std::string::npos);
  EXPECT_FALSE(nullable_string(call, "absent"));
}

TEST(OperationReaders, ByteArraysHoldOnlyBytes) {
  // As a page's JSON reads: whole numbers from 0 up are unsigned.
  const CallArguments arguments = json::parse(R"({"ok": [0, 128, 255], "big": [256], "negative": [-1], "text": "ab"})");
  const OperationArguments call{"host:tray|set_icon_bytes", arguments};
  EXPECT_EQ(byte_array(call, "ok").value_or(std::vector<std::uint8_t>{}), (std::vector<std::uint8_t>{0, 128, 255}));
  // 256 and -1 lie just outside a byte's range and must be refused, not wrapped to 0 and 255. Text
  // isn't taken as bytes either.
  for (const char* key : {"big", "negative", "text"}) {
    const auto read = byte_array(call, key);
    ASSERT_FALSE(read) << key;
    EXPECT_NE(read.error().find("an array of bytes"), std::string::npos) << read.error();
  }
}

}  // namespace
}  // namespace brindlex
