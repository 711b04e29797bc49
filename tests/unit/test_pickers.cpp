/*
 * Checks both ends of the file pickers: the request that describes a dialog, and the command
 * result made from the dialog's answer. Answers arrive as a local path or a URL, and picker_result
 * turns them into a path as JSON text, null, or a failure. No dialog is opened; the tests work on
 * plain values.
 */
#include "desktop/pickers.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace brindlex {
namespace {

// Every refused URL is expected to give this same message, whatever the reason for the refusal.
constexpr std::string_view invalid_path = "Chemin invalide : URL is not a valid path";

struct AnswerCase {
  std::string label;
  DialogAnswer answer;
  CommandResult expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const AnswerCase& c, std::ostream* out) { *out << c.label; }

class PickerResult : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(PickerResult, MapsTheDialogAnswer) { EXPECT_EQ(picker_result(GetParam().answer), GetParam().expected); }

// These helpers keep the table short; local() stands for an answer already given as a path, which
// is not percent-decoded as a URL would be.
DialogAnswer local(std::string path) { return {DialogAnswer::Form::local_path, std::move(path)}; }
DialogAnswer url(std::string text) { return {DialogAnswer::Form::url, std::move(text)}; }
CommandResult text(std::string value) { return nlohmann::json(std::move(value)); }
CommandResult refused() { return command_failure(std::string(invalid_path)); }

// A default-constructed answer means cancelled and gives null, not a failure. In
// "/tmp/100%25%zz%4" only "%25" is a valid escape, so the path reads "/tmp/100%%zz%4". The lone
// byte E9 is not UTF-8 and becomes U+FFFD, written EF BF BD. An encoded NUL is refused, as is a
// host other than localhost.
INSTANTIATE_TEST_SUITE_P(
    Cases, PickerResult,
    ::testing::Values(
        AnswerCase{"Cancelled", {}, nullptr},
        AnswerCase{"LocalPath", local("/home/léa/Budget.table.md"), text("/home/léa/Budget.table.md")},
        AnswerCase{"LocalPathInvalidUtf8", local("/tmp/caf\xE9.md"), text("/tmp/caf\xEF\xBF\xBD.md")},
        AnswerCase{"FileUrlEncodedSpace", url("file:///home/u/mon%20classeur.md"), text("/home/u/mon classeur.md")},
        AnswerCase{"FileUrlLocalhost", url("file://localhost/tmp/a.csv"), text("/tmp/a.csv")},
        AnswerCase{"FileUrlCaseOfSchemeAndHost", url("FILE://LocalHost/tmp/a.csv"), text("/tmp/a.csv")},
        AnswerCase{"FileUrlWithoutAuthority", url("file:/tmp/a.md"), text("/tmp/a.md")},
        AnswerCase{"FileUrlEncodedUtf8", url("file:///tmp/%C3%A9t%C3%A9.md"), text("/tmp/été.md")},
        AnswerCase{"FileUrlEncodedInvalidUtf8", url("file:///tmp/caf%E9.md"), text("/tmp/caf\xEF\xBF\xBD.md")},
        AnswerCase{"FileUrlStrayPercent", url("file:///tmp/100%25%zz%4"), text("/tmp/100%%zz%4")},
        AnswerCase{"FileUrlQueryAndFragmentDropped", url("file:///tmp/a.md?x=1#top"), text("/tmp/a.md")},
        AnswerCase{"FileUrlOtherHost", url("file://serveur/partage/a.md"), refused()},
        AnswerCase{"FileUrlUserInfo", url("file://moi@localhost/tmp/a.md"), refused()},
        AnswerCase{"FileUrlNoPath", url("file://localhost"), refused()},
        AnswerCase{"FileUrlRelativePath", url("file:a.md"), refused()},
        AnswerCase{"FileUrlEncodedNul", url("file:///tmp/a%00b.md"), refused()},
        AnswerCase{"HttpUrl", url("http://example.com/a.md"), refused()},
        AnswerCase{"HttpsLocalhost", url("https://localhost/tmp/a.md"), refused()},
        AnswerCase{"NoScheme", url("/tmp/a.md"), refused()}),
    [](const auto& test) { return test.param.label; });

// The request is built while the cases are generated, so the test body only compares fields.
struct RequestCase {
  std::string label;
  DialogRequest request;
  DialogKind kind;
  std::vector<FileFilter> filters;
  std::optional<std::string> suggested_name;
};

void PrintTo(const RequestCase& c, std::ostream* out) { *out << c.label; }

class PickerRequest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(PickerRequest, AsksForTheRightDialog) {
  const RequestCase& c = GetParam();
  EXPECT_EQ(c.request.kind, c.kind);
  // Must stop the test on a mismatch, because the loop indexes both lists up to the expected size.
  ASSERT_EQ(c.request.filters.size(), c.filters.size());
  for (std::size_t i = 0; i < c.filters.size(); ++i) {
    EXPECT_EQ(c.request.filters[i].name, c.filters[i].name);
    EXPECT_EQ(c.request.filters[i].extensions, c.filters[i].extensions);
  }
  // An optional holding "" differs from an empty one, so SaveEmptyName checks that an empty
  // suggestion is still passed on.
  EXPECT_EQ(c.request.suggested_name, c.suggested_name);
}

// Extensions are written without a leading dot, and their order matters to the comparison.
const FileFilter spreadsheet_files{"Fichiers tableur", {"table.md", "md", "markdown", "txt", "csv"}};
const FileFilter excel_files{"Excel", {"xls"}};

// The suggested name passes through untouched, spaces included, and " rapport.txt " still gets the
// Excel filter.
INSTANTIATE_TEST_SUITE_P(
    Cases, PickerRequest,
    ::testing::Values(
        RequestCase{"Directory", directory_request(), DialogKind::folder, {}, std::nullopt},
        RequestCase{"Open", open_path_request(), DialogKind::open_file, {spreadsheet_files}, std::nullopt},
        RequestCase{"Save", save_path_request("Budget 2024.xls"), DialogKind::save_file, {excel_files},
                    "Budget 2024.xls"},
        RequestCase{"SaveOtherExtensionUnchanged", save_path_request(" rapport.txt "), DialogKind::save_file,
                    {excel_files}, " rapport.txt "},
        RequestCase{"SaveEmptyName", save_path_request(""), DialogKind::save_file, {excel_files}, ""}),
    [](const auto& test) { return test.param.label; });

}  // namespace
}  // namespace brindlex
