/*
 * Checks where the server address comes from: the environment variable first, then the
 * configuration file under HOME, then the built-in default. Each test sets up the environment and
 * a temporary home, then calls resolve_server_url, which reads both afresh. Environment variables
 * and the current folder belong to the whole process, so they are put back afterwards and these
 * tests must not run in parallel threads.
 */
#include "commands/server_url.hpp"

#include <cstdlib>
#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#include "base/identity.hpp"
#include "case_names.hpp"
#include "temp_dir.hpp"

namespace brindlex {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::write_bytes;

// Puts one environment variable back as it was when the test ends.
class SavedVariable {
 public:
  // Only the pointer to the name is kept, so it must outlive the object; string literals do. The
  // value is copied, because a later setenv may invalidate what getenv returned.
  explicit SavedVariable(const char* name) : m_name(name) {
    if (const char* value = std::getenv(name)) m_value = value;
  }
  // A copy would restore the variable a second time, at a moment of its own.
  SavedVariable(const SavedVariable&) = delete;
  SavedVariable& operator=(const SavedVariable&) = delete;
  ~SavedVariable() {
    // An unset variable is removed again rather than set to "", since the two can mean different
    // things, as the HOME tests below show.
    if (m_value) {
      ::setenv(m_name, m_value->c_str(), 1);
    } else {
      ::unsetenv(m_name);
    }
  }

 private:
  const char* m_name;
  std::optional<std::string> m_value;
};

// HOME points at a fresh folder and no variable is set, unless a test says
// otherwise.
class ServerUrl : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("HOME", m_home.path().c_str(), 1);
    ::unsetenv("BRINDLEX_SERVER_URL");
  }

  void write_config(std::string_view text) const { write_config_under(m_home.path(), text); }

  static void write_config_under(const fs::path& home, std::string_view text) {
    // Succeeds when the folders already exist, so a test may write the file more than once.
    fs::create_directories(home / ".config/brindlex-vellumory");
    write_bytes((home / ".config/brindlex-vellumory/config.json").string(), text);
  }

  static std::string fallback() { return std::string(default_server_url); }

  // Members are constructed before SetUp runs, so both objects record the original values before
  // it changes them. They are destroyed after the test body, even when an assertion ended it
  // early.
  SavedVariable m_saved_url{"BRINDLEX_SERVER_URL"};
  SavedVariable m_saved_home{"HOME"};
  TempDir m_home;
};

TEST_F(ServerUrl, DefaultWithoutVariableOrFile) { EXPECT_EQ(resolve_server_url(), fallback()); }

TEST_F(ServerUrl, VariableWinsOverFile) {
  // Both sources hold a usable but different address, so the result shows which one was taken.
  write_config(R"({"server_url": "https://fichier.example"})");
  ::setenv("BRINDLEX_SERVER_URL", "https://variable.example", 1);
  EXPECT_EQ(resolve_server_url(), "https://variable.example");
}

struct TrimCase {
  const char* name;
  const char* value;
  const char* expected;
};

// ServerUrl already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class ServerUrlTrim : public ServerUrl, public ::testing::WithParamInterface<TrimCase> {};

TEST_P(ServerUrlTrim, VariableIsTrimmedOfUnicodeWhiteSpace) {
  ::setenv("BRINDLEX_SERVER_URL", GetParam().value, 1);
  EXPECT_EQ(resolve_server_url(), GetParam().expected);
}

// Trimming works on whole characters, not bytes: U+3000 takes three bytes in UTF-8 and goes at the
// ends, but stays between "deux" and "trois". Nothing else is normalised, so a missing scheme or a
// trailing slash is left as it is.
INSTANTIATE_TEST_SUITE_P(
    Values, ServerUrlTrim,
    ::testing::Values(
        TrimCase{"ascii_blanks", " \t https://a.example/x \r\n", "https://a.example/x"},
        TrimCase{"vertical_tab_and_form_feed", "\v\fhttps://a.example\f\v", "https://a.example"},
        TrimCase{"next_line_and_no_break_space", "\u0085\u00A0https://a.example\u00A0\u0085", "https://a.example"},
        TrimCase{"line_separator_and_ideographic_space", "\u2028\u3000https://a.example\u3000\u2028",
                 "https://a.example"},
        TrimCase{"other_spaces", "\u1680\u2000\u200A\u2029https://a.example\u202F\u205F", "https://a.example"},
        TrimCase{"inner_white_space_stays", " https://a.example/un deux\u3000trois ",
                 "https://a.example/un deux\u3000trois"},
        // Zero-width space and byte-order mark are not white space.
        TrimCase{"format_characters_stay", "\u200Bhttps://a.example\uFEFF", "\u200Bhttps://a.example\uFEFF"},
        TrimCase{"no_scheme_trailing_slash", "serveur.example/", "serveur.example/"}),
    [](const auto& instance) { return std::string(instance.param.name); });

struct BlankVariableCase {
  const char* name;
  const char* value;
};

class ServerUrlBlankVariable : public ServerUrl, public ::testing::WithParamInterface<BlankVariableCase> {};

TEST_P(ServerUrlBlankVariable, FallsThroughToTheFile) {
  // The spaces around the address also show that the file's value is trimmed like the variable's.
  write_config(R"({"server_url": " https://fichier.example "})");
  ::setenv("BRINDLEX_SERVER_URL", GetParam().value, 1);
  EXPECT_EQ(resolve_server_url(), "https://fichier.example");
}

// A variable that is blank after trimming counts as unset, and so does one that is not valid
// UTF-8; neither leads straight to the default while the file has a usable address.
INSTANTIATE_TEST_SUITE_P(Values, ServerUrlBlankVariable,
                         ::testing::Values(BlankVariableCase{"empty", ""}, BlankVariableCase{"spaces", "   "},
                                           BlankVariableCase{"unicode_blanks", "\u3000\u00A0\n"},
                                           BlankVariableCase{"not_utf8", "https://caf\xE9.example"}),
                         [](const auto& instance) { return std::string(instance.param.name); });

struct ConfigCase {
  const char* name;
  // A view rather than a C string, because one case has a NUL inside. Its length of 30 is 27 bytes
  // of object, the NUL, a space and "x"; a C string would stop after 27 and look valid.
  std::string_view text;
  std::optional<std::string_view> expected;  // the default when absent
};

class ServerUrlConfig : public ServerUrl, public ::testing::WithParamInterface<ConfigCase> {};

TEST_P(ServerUrlConfig, FileValueOrDefault) {
  write_config(GetParam().text);
  EXPECT_EQ(resolve_server_url(), GetParam().expected ? std::string(*GetParam().expected) : fallback());
}

INSTANTIATE_TEST_SUITE_P(
    Files, ServerUrlConfig,
    ::testing::Values(
        ConfigCase{"plain", R"({"server_url":"https://fichier.example/app"})", "https://fichier.example/app"},
        ConfigCase{"white_space_around_document", " \n\t{\"server_url\": \"x\", \"autre\": [1, 2]}\r\n ", "x"},
        ConfigCase{"escaped_unicode_blanks_trimmed", R"({"server_url": "\u00a0https://f.example/\u3000"})",
                   "https://f.example/"},
        ConfigCase{"number", R"({"server_url": 5})", std::nullopt},
        ConfigCase{"empty_string", R"({"server_url": ""})", std::nullopt},
        ConfigCase{"blank_string", R"({"server_url": " \t "})", std::nullopt},
        ConfigCase{"null", R"({"server_url": null})", std::nullopt},
        ConfigCase{"boolean", R"({"server_url": true})", std::nullopt},
        ConfigCase{"array_member", R"({"server_url": ["https://x"]})", std::nullopt},
        ConfigCase{"object_member", R"({"server_url": {"url": "https://x"}})", std::nullopt},
        ConfigCase{"name_is_case_sensitive", R"({"Server_URL": "https://x"})", std::nullopt},
        ConfigCase{"top_level_array", R"(["https://x"])", std::nullopt},
        ConfigCase{"top_level_string", R"("https://x")", std::nullopt},
        ConfigCase{"empty_file", "", std::nullopt},
        ConfigCase{"text_after_object", R"({"server_url": "https://x"} x)", std::nullopt},
        ConfigCase{"two_documents", R"({"server_url": "https://x"} {})", std::nullopt},
        ConfigCase{"comment", "{\"server_url\": \"https://x\"} // note", std::nullopt},
        ConfigCase{"trailing_comma", R"({"server_url": "https://x",})", std::nullopt},
        ConfigCase{"text_after_a_nul", std::string_view("{\"server_url\": \"https://x\"}\0 x", 30), std::nullopt},
        ConfigCase{"byte_order_mark", "\xEF\xBB\xBF{\"server_url\": \"https://x\"}", std::nullopt},
        ConfigCase{"not_utf8", "{\"server_url\": \"https://caf\xE9.example\"}", std::nullopt}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(ServerUrl, ConfigFolderInsteadOfFileGivesDefault) {
  // Creates a folder at the very path of the file, so the path exists but cannot be read as a
  // file.
  fs::create_directories(m_home.path() / ".config/brindlex-vellumory/config.json");
  EXPECT_EQ(resolve_server_url(), fallback());
}

TEST_F(ServerUrl, FileIsReadAfreshAtEveryCall) {
  write_config(R"({"server_url": "https://un.example"})");
  EXPECT_EQ(resolve_server_url(), "https://un.example");
  // The second address would be missed if the first result were cached.
  write_config(R"({"server_url": "https://deux.example"})");
  EXPECT_EQ(resolve_server_url(), "https://deux.example");
}

TEST_F(ServerUrl, HomeWithTrailingSlash) {
  write_config(R"({"server_url": "https://x.example"})");
  ::setenv("HOME", (m_home.path().string() + "/").c_str(), 1);
  EXPECT_EQ(resolve_server_url(), "https://x.example");
}

// Both cases below put a configuration file under the current folder,
// where the relative path would find it.
TEST_F(ServerUrl, HomeUnsetGivesDefault) {
  // The file holds a valid address, so getting the default proves that it was not consulted.
  write_config_under(m_home.path(), R"({"server_url": "https://ici.example"})");
  const fs::path saved = fs::current_path();
  fs::current_path(m_home.path());
  ::unsetenv("HOME");

  const std::string url = resolve_server_url();

  // Later tests share the current folder, so it is put back before the result is checked.
  fs::current_path(saved);
  EXPECT_EQ(url, fallback());
}

// Unlike an unset HOME, an empty one is used as it stands: the path becomes
// ".config/brindlex-vellumory/config.json", looked up from the current folder, and the address
// there is taken.
TEST_F(ServerUrl, EmptyHomeLeavesThePathRelative) {
  write_config_under(m_home.path(), R"({"server_url": "https://ici.example"})");
  const fs::path saved = fs::current_path();
  fs::current_path(m_home.path());
  ::setenv("HOME", "", 1);

  const std::string url = resolve_server_url();

  fs::current_path(saved);
  EXPECT_EQ(url, "https://ici.example");
}

}  // namespace
}  // namespace brindlex
