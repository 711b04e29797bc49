/*
 * Compares the JSON writer with nlohmann's dump() and pins the two cases where it differs: text
 * that is not UTF-8 and binary values.
 */
#include "base/json_writer.hpp"

#include <gtest/gtest.h>

namespace brindlex {
namespace {

std::string write(const nlohmann::json& value) {
  std::string out;
  append_json(out, value);
  return out;
}

TEST(JsonWriter, MatchesTheReferenceSerialisation) {
  const nlohmann::json values[] = {
      nullptr,
      true,
      -12,
      1.5,
      "",
      "Écriture impossible : \"x\" \\ \t\r\n\b\f\x01\x1f é \xF0\x9F\x98\x80",
      nlohmann::json::array({"a", 1, nullptr, nlohmann::json::array()}),
      nlohmann::json{{"content", "| a |\r\n"}, {"path", "/tmp/t.md"}},
  };
  for (const auto& value : values) {
    const std::string text = write(value);
    EXPECT_EQ(text, value.dump());
    EXPECT_EQ(nlohmann::json::parse(text), value);
  }
}

// dump() throws on such text by default; here the stray byte becomes U+FFFD.
TEST(JsonWriter, ReplacesInvalidUtf8InsteadOfFailing) {
  EXPECT_EQ(write(nlohmann::json(std::string("caf\xE9"))), "\"caf\xEF\xBF\xBD\"");
}

TEST(JsonWriter, WritesBytesAsAnArrayOfNumbers) {
  using Bytes = nlohmann::json::binary_t::container_type;
  EXPECT_EQ(write(nlohmann::json::binary(Bytes{})), "[]");
  // The values sit on both sides of each change in digit count, 9 to 10 and 99 to 100, and end at
  // the largest byte.
  EXPECT_EQ(write(nlohmann::json::binary(Bytes{0, 9, 10, 99, 100, 255})), "[0,9,10,99,100,255]");
  EXPECT_EQ(write(nlohmann::json{{"rgba", nlohmann::json::binary(Bytes{7})}}), "{\"rgba\":[7]}");
}

TEST(JsonWriter, AppendsAfterWhatIsThere) {
  std::string out = "1";
  append_json(out, "x");
  EXPECT_EQ(out, "1\"x\"");
}

}  // namespace
}  // namespace brindlex
