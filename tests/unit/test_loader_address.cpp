// The server address written into the loader page's script: a string
// literal that no address can break out of.
#include "pages/loader_address.hpp"

#include <string>

#include <gtest/gtest.h>

#include "case_names.hpp"

namespace brindlex {
namespace {

struct LiteralCase {
  const char* name;
  std::string address;
  std::string literal;
};

class ScriptLiteral : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(ScriptLiteral, IsSafeInsideAScriptElement) {
  const auto& c = GetParam();
  EXPECT_EQ(script_string_literal(c.address), c.literal);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptLiteral,
    ::testing::Values(
        LiteralCase{"plain", "https://tableur.example.fr/vellumory.php", R"("https://tableur.example.fr/vellumory.php")"},
        LiteralCase{"quotes_and_backslash", R"(https://x/?q="a"\b)", R"("https://x/?q=\"a\"\\b")"},
        LiteralCase{"end_of_script", "https://x/</script><script>alert(1)</script>",
                    R"("https://x/\u003c/script>\u003cscript>alert(1)\u003c/script>")"},
        LiteralCase{"comment_opening", "https://x/<!--", R"("https://x/\u003c!--")"},
        LiteralCase{"line_and_paragraph_separators", "https://x/\xE2\x80\xA8\xE2\x80\xA9",
                    R"("https://x/\u2028\u2029")"},
        LiteralCase{"control_characters", "https://x/\n\t", R"("https://x/\n\t")"},
        LiteralCase{"accents_stay", "https://café.example/é", "\"https://café.example/é\""},
        LiteralCase{"other_three_byte_characters_stay", "https://x/\xE2\x80\xA6\xE2\x82\xAC", "\"https://x/…€\""},
        LiteralCase{"invalid_utf8_replaced", "https://x/\xFF", "\"https://x/\xEF\xBF\xBD\""}),
    ::testing::PrintToStringParamName());

TEST(LoaderAddress, FillsTheSlotOfThePage) {
  // The marker comment and the null after it are replaced together. On a page left unfilled, null
  // makes the script fall back to the default after "||".
  std::string page = R"(<script>const address = /*server-address*/null || "défaut";</script>)";
  write_server_address(page, "https://x/</script>");
  EXPECT_EQ(page, R"(<script>const address = "https://x/\u003c/script>" || "défaut";</script>)");
}

TEST(LoaderAddress, LeavesOtherPagesAlone) {
  // A null without the marker in front of it is not a slot.
  std::string page = "<p>null</p>";
  write_server_address(page, "https://x/");
  EXPECT_EQ(page, "<p>null</p>");
}

}  // namespace
}  // namespace brindlex
