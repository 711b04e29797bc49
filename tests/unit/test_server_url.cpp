/*
 * Checks that resolve_server_url() takes the address from BRINDLEX_SERVER_URL when that holds
 * usable text, else from the server_url member of a JSON file, else from default_server_url. The
 * ServerUrl fixture prepares the environment, a test adds a variable or a file and compares the
 * answer, and the derived fixtures run one body over a table of values. Environment and current
 * folder belong to the whole process, so these tests must not run on parallel threads. The
 * UserLocations tests check the folders themselves.
 */
#include "commands/server_url.hpp"

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "base/identity.hpp"
#include "case_names.hpp"
#include "commands/user_locations.hpp"
#include "environment_variables.hpp"
#include "temp_dir.hpp"

namespace brindlex {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::write_bytes;

using testing::set_variable;
using testing::unset_variable;

// Puts one environment variable back as it was when the test ends.
class SavedVariable {
 public:
  explicit SavedVariable(const char* name) : m_name(name) {
    m_value = environment_text(name);
  }
  SavedVariable(const SavedVariable&) = delete;
  SavedVariable& operator=(const SavedVariable&) = delete;
  ~SavedVariable() {
    if (m_value) {
      set_variable(m_name, m_value->c_str());
    } else {
      unset_variable(m_name);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the uses here pass string
  // literals.
  const char* m_name;
  // Empty when the variable was not set, which differs from set to an empty text: the destructor
  // then removes the variable instead of leaving it blank.
  std::optional<std::string> m_value;
};

// HOME points at a fresh folder and no variable is set, unless a test says
// otherwise. Windows finds the file through the shell, not HOME: there it
// is the test prefix's own roaming folder, emptied after each test.
class ServerUrl : public ::testing::Test {
 protected:
  // Runs after the members are built, so m_saved_url and m_saved_home already hold the outer
  // values when these lines overwrite them.
  void SetUp() override {
    set_variable("HOME", m_home.path().string().c_str());
    unset_variable("BRINDLEX_SERVER_URL");
  }
#if defined(_WIN32)
  // Runs while the members still exist. The error_code overload of remove_all reports instead of
  // throwing, so a removal that fails does not fail the test.
  void TearDown() override {
    std::error_code ignored;
    if (const auto path = server_config_path()) fs::remove_all(testing::utf8_path(*path).parent_path(), ignored);
  }

  static void write_config(std::string_view text) {
    const auto path = testing::utf8_path(server_config_path().value());
    fs::create_directories(path.parent_path());
    write_bytes(testing::utf8_text(path), text);
  }
#else
  void write_config(std::string_view text) const { write_config_under(m_home.path(), text); }
#endif

  static void write_config_under(const fs::path& home, std::string_view text) {
    fs::create_directories(home / ".config/brindlex-vellumory");
    write_bytes((home / ".config/brindlex-vellumory/config.json").string(), text);
  }

  static std::string fallback() { return std::string(default_server_url); }

  // Members go in reverse order: the temporary folder first, then HOME is put back, then the
  // server variable.
  SavedVariable m_saved_url{"BRINDLEX_SERVER_URL"};
  SavedVariable m_saved_home{"HOME"};
  TempDir m_home;
};

TEST_F(ServerUrl, DefaultWithoutVariableOrFile) { EXPECT_EQ(resolve_server_url(), fallback()); }

TEST_F(ServerUrl, VariableWinsOverFile) {
  write_config(R"({"server_url": "https://fichier.example"})");
  set_variable("BRINDLEX_SERVER_URL", "https://variable.example");
  EXPECT_EQ(resolve_server_url(), "https://variable.example");
}

struct TrimCase {
  const char* name;
  const char* value;
  const char* expected;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in ::testing::Test a
// second time, beside the one that ServerUrl already derives from.
class ServerUrlTrim : public ServerUrl, public ::testing::WithParamInterface<TrimCase> {};

TEST_P(ServerUrlTrim, VariableIsTrimmedOfUnicodeWhiteSpace) {
  set_variable("BRINDLEX_SERVER_URL", GetParam().value);
  EXPECT_EQ(resolve_server_url(), GetParam().expected);
}

// The escapes become several bytes in UTF-8, U+00A0 for instance C2 A0, so trimming has to work on
// whole characters, at both ends. In inner_white_space_stays the outer blanks go, but the space
// after un and the U+3000 before trois remain. The last case shows that no scheme is demanded and
// a final slash is kept.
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

// A value that is empty once trimmed, or not valid UTF-8, counts as no value at all, so the file
// is asked next.
class ServerUrlBlankVariable : public ServerUrl, public ::testing::WithParamInterface<BlankVariableCase> {};

TEST_P(ServerUrlBlankVariable, FallsThroughToTheFile) {
  write_config(R"({"server_url": " https://fichier.example "})");
  set_variable("BRINDLEX_SERVER_URL", GetParam().value);
  EXPECT_EQ(resolve_server_url(), "https://fichier.example");
}

// A function builds the table because an #if inside the arguments of a macro such as
// INSTANTIATE_TEST_SUITE_P is undefined behaviour. In not_utf8 the byte E9 announces a three-byte
// sequence, but a full stop follows where a continuation byte is needed.
std::vector<BlankVariableCase> blank_variable_cases() {
  std::vector<BlankVariableCase> cases{{"empty", ""}, {"spaces", "   "}, {"unicode_blanks", "\u3000\u00A0\n"}};
#if !defined(_WIN32)
  // Windows variables are UTF-16 text, which always converts.
  cases.push_back({"not_utf8", "https://caf\xE9.example"});
#endif
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Values, ServerUrlBlankVariable, ::testing::ValuesIn(blank_variable_cases()),
                         [](const auto& instance) { return std::string(instance.param.name); });

struct ConfigCase {
  const char* name;
  // A view with its own length, since text_after_a_nul holds a NUL at which a C string would end.
  std::string_view text;
  std::optional<std::string_view> expected;  // the default when absent
};

class ServerUrlConfig : public ServerUrl, public ::testing::WithParamInterface<ConfigCase> {};

TEST_P(ServerUrlConfig, FileValueOrDefault) {
  write_config(GetParam().text);
  EXPECT_EQ(resolve_server_url(), GetParam().expected ? std::string(*GetParam().expected) : fallback());
}

// A file that cannot be used leads to the default, not to an error. Raw strings leave their
// escapes to the JSON parser, so escaped_unicode_blanks_trimmed shows that trimming comes after
// decoding. text_after_a_nul counts 30 bytes: 27 for the object, then the NUL, a space and x; a
// parser that stopped at the NUL would accept it. The form of the address is not checked, as the
// bare x in white_space_around_document passes.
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
  fs::create_directories(testing::utf8_path(server_config_path().value()));
  EXPECT_EQ(resolve_server_url(), fallback());
}

TEST_F(ServerUrl, FileIsReadAfreshAtEveryCall) {
  write_config(R"({"server_url": "https://un.example"})");
  EXPECT_EQ(resolve_server_url(), "https://un.example");
  // Same path, new content: an answer kept from the first call would show up here.
  write_config(R"({"server_url": "https://deux.example"})");
  EXPECT_EQ(resolve_server_url(), "https://deux.example");
}

#if defined(_WIN32)
// The places agree with the variables the system sets for them.
TEST(UserLocations, UnderTheRoamingAndLocalApplicationDataFolders) {
  const auto roaming = environment_text("APPDATA");
  const auto local = environment_text("LOCALAPPDATA");
  ASSERT_TRUE(roaming && local);
  EXPECT_EQ(server_config_path(), *roaming + "\\brindlex-vellumory\\config.json");
  EXPECT_EQ(app_data_folder(), *local + "\\brindlex-vellumory");
}

TEST(UserLocations, VariablesComeAsUtf8) {
  // The wide call sets exact UTF-16 text. U+00E9 must come back as C3 A9 and U+20AC as E2 82 AC.
  ASSERT_EQ(::SetEnvironmentVariableW(L"BRINDLEX_TEST_TEXT", L"caf\u00E9 \u20AC"), TRUE);
  EXPECT_EQ(environment_text("BRINDLEX_TEST_TEXT"), "caf\xC3\xA9 \xE2\x82\xAC");
  ::SetEnvironmentVariableW(L"BRINDLEX_TEST_TEXT", nullptr);
  EXPECT_EQ(environment_text("BRINDLEX_TEST_TEXT"), std::nullopt);
}
#else
// HOME steers the places on Linux only.
TEST_F(ServerUrl, HomeWithTrailingSlash) {
  write_config(R"({"server_url": "https://x.example"})");
  set_variable("HOME", (m_home.path().string() + "/").c_str());
  EXPECT_EQ(resolve_server_url(), "https://x.example");
}

// Both cases below put a configuration file under the current folder,
// where the relative path would find it.
TEST_F(ServerUrl, HomeUnsetGivesDefault) {
  write_config_under(m_home.path(), R"({"server_url": "https://ici.example"})");
  const fs::path saved = fs::current_path();
  fs::current_path(m_home.path());
  // An unset HOME must not be treated like an empty one, whose relative path would reach the file
  // just written.
  unset_variable("HOME");

  const std::string url = resolve_server_url();

  fs::current_path(saved);
  EXPECT_EQ(url, fallback());
}

TEST_F(ServerUrl, EmptyHomeLeavesThePathRelative) {
  write_config_under(m_home.path(), R"({"server_url": "https://ici.example"})");
  const fs::path saved = fs::current_path();
  fs::current_path(m_home.path());
  // Set but empty, unlike the test above: the path has no prefix, starts at the current folder and
  // so reaches the file.
  set_variable("HOME", "");

  const std::string url = resolve_server_url();

  fs::current_path(saved);
  EXPECT_EQ(url, "https://ici.example");
}

TEST(UserLocations, DataFolderFollowsTheDesktopsSetting) {
  SavedVariable saved_home("HOME");
  SavedVariable saved_data("XDG_DATA_HOME");
  set_variable("HOME", "/home/quelqu-un");
  set_variable("XDG_DATA_HOME", "/donnees");
  EXPECT_EQ(app_data_folder(), "/donnees/brindlex-vellumory");
  // A relative setting is passed over in favour of .local/share under HOME.
  set_variable("XDG_DATA_HOME", "relatif");
  EXPECT_EQ(app_data_folder(), "/home/quelqu-un/.local/share/brindlex-vellumory");
  // XDG_DATA_HOME is still relative and HOME is now gone, so no folder can be named and the answer
  // is empty.
  unset_variable("HOME");
  EXPECT_EQ(app_data_folder(), std::nullopt);
}
#endif

}  // namespace
}  // namespace brindlex
