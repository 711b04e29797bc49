#include "base/io_error.hpp"

#include <gtest/gtest.h>

#include "base/utf8.hpp"

namespace brindlex {
namespace {

// The wording is the system's own; what every platform must give is a
// readable one-line description followed by the code.
TEST(OsErrorText, IsTheSystemsDescriptionOnOneLineThenTheCode) {
  // 2: "no such file" both as errno and as a Windows error code.
  for (const int code : {2, 5, 13}) {
    const std::string text = os_error_text(code);
    const std::string suffix = " (os error " + std::to_string(code) + ")";
    ASSERT_TRUE(text.ends_with(suffix)) << text;
    const std::string description = text.substr(0, text.size() - suffix.size());
    EXPECT_FALSE(description.empty()) << code;
    EXPECT_EQ(description.find_first_of("\r\n"), std::string::npos) << text;
    EXPECT_TRUE(is_valid_utf8(description)) << text;
    EXPECT_FALSE(description.starts_with("Unknown error")) << text;
  }
}

TEST(OsErrorText, NamesACodeTheSystemDoesNotKnow) {
  EXPECT_EQ(os_error_text(987654), "Unknown error 987654 (os error 987654)");
}

}  // namespace
}  // namespace brindlex
