/*
 * Checks the steps around saving a download: the suggested name is reduced to a plain file name, a
 * partial path is derived from the destination, the received size is compared with the announced
 * one, and the partial file is moved into place or discarded. Names and sizes are checked as plain
 * values, while moving and discarding work on real files in a TempDir.
 */
#include "shell/download_files.hpp"

#include <gtest/gtest.h>

#include <cerrno>

#include "case_names.hpp"
#include "temp_dir.hpp"

namespace brindlex {
namespace {

using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

struct NameCase {
  const char* name;
  std::string suggested;
  std::string expected;
};

class SavableFileName : public ::testing::TestWithParam<NameCase> {};

TEST_P(SavableFileName, KeepsOnlyAPlainName) { EXPECT_EQ(savable_file_name(GetParam().suggested), GetParam().expected); }

// Slashes and backslashes both count as folder separators and only the last part is kept. When
// nothing usable remains, as with "dossier/" or "..", a fixed name is used, so the result is not
// empty.
INSTANTIATE_TEST_SUITE_P(
    , SavableFileName,
    ::testing::Values(NameCase{"Plain", "rapport 2024.csv", "rapport 2024.csv"},
                      NameCase{"Accented", "état des comptes.xlsx", "état des comptes.xlsx"},
                      NameCase{"WithFolders", "../../etc/passwd", "passwd"},
                      NameCase{"WithBackslashes", "C:\\Users\\x\\compte.csv", "compte.csv"},
                      NameCase{"ControlCharacters", std::string("a\nb\tc\x7F.txt"), "a_b_c_.txt"},
                      NameCase{"SpacesAround", "  note.txt  ", "note.txt"},
                      NameCase{"InvalidUtf8", "caf\xE9.txt", "caf\xEF\xBF\xBD.txt"},
                      NameCase{"Empty", "", "téléchargement"},
                      NameCase{"OnlySpaces", "   ", "téléchargement"},
                      NameCase{"Dot", ".", "téléchargement"},
                      NameCase{"DotDot", "..", "téléchargement"},
                      NameCase{"FolderOnly", "dossier/", "téléchargement"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(SavableFileNameLength, CutsALongNameWithoutBreakingACharacter) {
  EXPECT_EQ(savable_file_name(std::string(300, 'e')), std::string(255, 'e'));
  std::string accents = "x";
  for (int i = 0; i < 150; ++i) accents += "é";  // two bytes each
  // The input is 1 + 150 × 2 = 301 bytes. The cut keeps the x and 127 accented letters, 1 + 127 ×
  // 2 = 255 bytes.
  const std::string cut = savable_file_name(accents);
  EXPECT_EQ(cut.size(), 255U);
  EXPECT_TRUE(cut.ends_with("é"));
}

TEST(TransferComplete, OnlyWithAllThatWasAnnounced) {
  EXPECT_TRUE(transfer_complete(1000, 1000));
  EXPECT_FALSE(transfer_complete(1000, 500)) << "the server went away half-way";
  EXPECT_FALSE(transfer_complete(1000, 1001));
  EXPECT_TRUE(transfer_complete(std::nullopt, 500)) << "no length announced: nothing to hold it to";
  EXPECT_TRUE(transfer_complete(0, 0));
}

TEST(PartialDownloadPath, HiddenBesideTheDestinationAndUnique) {
  const auto partial = partial_download_path("/home/u/Documents/rapport.csv", "a1B2c3");
  EXPECT_EQ(partial, std::filesystem::path("/home/u/Documents/.rapport.csv.a1B2c3.part"));
  EXPECT_NE(partial_download_path("/d/x.csv", "one"), partial_download_path("/d/x.csv", "two"));

  // The name alone already fills 255 bytes, so it must be shortened to make room for the leading
  // dot, the token and the ending. The token survives whole, as it is what keeps two downloads
  // apart.
  const auto long_one = partial_download_path("/d/" + std::string(255, 'n'), "token");
  EXPECT_EQ(long_one.parent_path(), std::filesystem::path("/d"));
  // Room is also kept for an 11-byte suffix, which leaves at most 244 bytes for the partial name.
  EXPECT_LE(long_one.filename().string().size() + std::string_view(".wkdownload").size(), 255U);
  EXPECT_TRUE(long_one.filename().string().ends_with(".token.part"));
}

TEST(MoveIntoPlace, ReplacesTheOldFileOnlyWhenComplete) {
  TempDir dir;
  const std::string destination = dir / "rapport.csv";
  const auto partial = partial_download_path(destination, "t");
  write_bytes(destination, "ancien\r\n");
  write_bytes(partial.string(), "nouveau\n");

  ASSERT_TRUE(move_into_place(partial, destination));
  EXPECT_EQ(read_bytes(destination), "nouveau\n");
  EXPECT_FALSE(std::filesystem::exists(partial));
}

TEST(MoveIntoPlace, AFailedMoveLeavesTheDestinationAndNoPartialFile) {
  TempDir dir;
  // A folder cannot be replaced by a file.
  const std::string destination = dir / "dossier";
  std::filesystem::create_directory(destination);
  // The file inside lets the test see that the folder's content survives the failed move.
  write_bytes(destination + "/dedans.txt", "reste");
  const auto partial = partial_download_path(destination, "t");
  write_bytes(partial.string(), "nouveau");

  const auto moved = move_into_place(partial, destination);
  ASSERT_FALSE(moved);
  // The error is the plain errno value, here the one for a target that is a directory.
  EXPECT_EQ(moved.error(), EISDIR);
  EXPECT_EQ(read_bytes(destination + "/dedans.txt"), "reste");
  EXPECT_FALSE(std::filesystem::exists(partial));
}

TEST(DiscardPartial, RemovesWhatIsThereAndMindsNothingElse) {
  TempDir dir;
  const auto partial = partial_download_path(dir / "x.bin", "t");
  write_bytes(partial.string(), "moitié");
  discard_partial(partial);
  EXPECT_FALSE(std::filesystem::exists(partial));
  discard_partial(partial);  // already gone: nothing happens
  // An empty folder shows that neither call left another file behind.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
}  // namespace brindlex
