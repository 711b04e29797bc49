/*
 * Runs associate_files_in_registry on a scratch key under HKEY_CURRENT_USER and reads the values
 * back through the Win32 API. The fixture draws a random root once; setup points the call at its
 * Classes subkey, value reads from the same place, and TearDown deletes the root. The tests cover
 * the values of a first call, a second call beside another program's entry, and a key name too
 * long to create.
 */
#include "desktop/association_registry.hpp"

#include <windows.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "base/hex_text.hpp"
#include "base/random_bytes.hpp"
#include "base/wide_text.hpp"

namespace brindlex {
namespace {

// Each test writes under a key of its own, removed at the end, never into
// the user's real classes.
class RegistryAssociation : public ::testing::Test {
 protected:
  // The result is dropped, so a test that created no key ends normally too.
  void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, wide_from_utf8(m_root).c_str()); }

  RegistryAssociationSetup setup(std::string executable) const {
    return {.classes_key = m_root + "\\Classes", .executable = std::move(executable), .notify_shell = true};
  }

  // The string value `name` of `key` under the test's classes, if any.
  std::optional<std::string> value(const std::string& key, const std::string& name = "") const {
    const std::wstring path = wide_from_utf8(m_root + "\\Classes\\" + key);
    const std::wstring wide_name = wide_from_utf8(name);
    wchar_t buffer[1024] = {};
    DWORD size = sizeof(buffer);
    // A null name reads the key's default value. size counts bytes, not characters: 1024 wchar_t
    // are 2048 bytes. A missing key, a type other than REG_SZ or a longer text ends as nullopt,
    // which the tests tell apart from a present but empty string.
    if (RegGetValueW(HKEY_CURRENT_USER, path.c_str(), wide_name.empty() ? nullptr : wide_name.c_str(),
                     RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    return utf8_from_wide(buffer);
  }

  const std::string m_root = "Software\\BrindlexTests\\" + [] {
    std::array<std::byte, 8> bytes{};
    fill_random_bytes(bytes);
    return hex_text(bytes);
  }();
};

TEST_F(RegistryAssociation, OffersTheProgramForBothTypesAndMakesItTheirDefault) {
  const std::string executable = "C:\\Programmes d'essai\\Brindlex Vellumory é\\brindlex-vellumory.exe";
  const CommandResult result = associate_files_in_registry(setup(executable));

  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ(*result, "Associations créées : HKEY_CURRENT_USER\\" + m_root +
                         "\\Classes\\BrindlexQuorvy.Document (relancez le gestionnaire de fichiers)");
  EXPECT_EQ(value("BrindlexQuorvy.Document"), "Brindlex Quorvy");
  // The quotes keep a path with spaces, such as this one, a single argument; those around %1 do
  // the same for the opened file.
  EXPECT_EQ(value("BrindlexQuorvy.Document\\shell\\open\\command"), "\"" + executable + "\" \"%1\"");
  EXPECT_EQ(value("BrindlexQuorvy.Document\\DefaultIcon"), executable + ",0");
  for (const std::string extension : {".md", ".txt"}) {
    EXPECT_EQ(value(extension), "BrindlexQuorvy.Document") << extension;
    // The offer is a value named after the document type with empty data, hence "" and not
    // nullopt.
    EXPECT_EQ(value(extension + "\\OpenWithProgids", "BrindlexQuorvy.Document"), "") << extension;
  }
}

TEST_F(RegistryAssociation, KeepsWhatOtherProgramsOfferAndAnswersTheSameTheSecondTime) {
  HKEY key = nullptr;
  const std::wstring other = wide_from_utf8(m_root + "\\Classes\\.txt\\OpenWithProgids");
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, other.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // The size includes the terminator, so an empty string takes one wchar_t.
  RegSetValueExW(key, L"txtfile", 0, REG_SZ, reinterpret_cast<const BYTE*>(L""), sizeof(wchar_t));
  RegCloseKey(key);

  const CommandResult first = associate_files_in_registry(setup("C:\\a\\b.exe"));
  const CommandResult second = associate_files_in_registry(setup("C:\\c\\d.exe"));

  ASSERT_TRUE(first.has_value() && second.has_value());
  // The text names the class key but not the executable, so it stays equal while the command
  // changes to d.exe.
  EXPECT_EQ(*first, *second);
  EXPECT_EQ(value(".txt\\OpenWithProgids", "txtfile"), "");
  EXPECT_EQ(value("BrindlexQuorvy.Document\\shell\\open\\command"), "\"C:\\c\\d.exe\" \"%1\"");
}

TEST_F(RegistryAssociation, AKeyThatCannotBeMadeFailsTheCallInFrench) {
  // A key name is at most 255 characters.
  RegistryAssociationSetup broken = setup("C:\\a\\b.exe");
  broken.classes_key += "\\" + std::string(300, 'k');

  const CommandResult result = associate_files_in_registry(broken);

  ASSERT_FALSE(result.has_value());
  EXPECT_TRUE(result.error().starts_with("écriture registre : ")) << result.error();
  EXPECT_TRUE(result.error().ends_with(")")) << result.error();
}

}  // namespace
}  // namespace brindlex
