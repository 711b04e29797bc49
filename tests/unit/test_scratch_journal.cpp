#include "base/scratch_journal.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "base/file_writer.hpp"
#include "base/scratch_file.hpp"
#include "base/unique_fd.hpp"
#include "child_process.hpp"
#include "temp_dir.hpp"

namespace brindlex {
namespace {

namespace fs = std::filesystem;

class ScratchJournalTest : public ::testing::Test {
 protected:
  ScratchJournalTest() { fs::create_directories(m_folder); }

  // A run that is killed while its hidden file exists: the child ends
  // without removing anything. The hidden file's name.
  std::string hidden_file_of_a_killed_run() {
    return testing::report_from_child([this] {
      const UniqueFd folder(::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      auto scratch = ScratchFile::beside(folder.get(), "classeur.md", 0600, &m_journal);
      if (!scratch) return std::string("(none)");
      // Never destroyed, as in a killed process.
      auto* left = new ScratchFile(std::move(*scratch));
      return left->name();
    });
  }

  std::size_t notes() const {
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(m_notes.path())) count += entry.is_regular_file() ? 1 : 0;
    return count;
  }

  testing::TempDir m_user;
  testing::TempDir m_notes;
  fs::path m_folder = m_user.path() / "documents";
  ScratchJournal m_journal{m_notes.path()};
};

TEST_F(ScratchJournalTest, TheNextRunRemovesWhatAKilledRunLeft) {
  testing::write_bytes(m_folder / "classeur.md", "ancien");
  const std::string left = hidden_file_of_a_killed_run();
  ASSERT_TRUE(fs::exists(m_folder / left)) << left;

  EXPECT_EQ(m_journal.sweep(), 1u);
  EXPECT_FALSE(fs::exists(m_folder / left));
  EXPECT_EQ(testing::read_bytes(m_folder / "classeur.md"), "ancien");
  EXPECT_EQ(notes(), 0u);
}

// A save that ends, well or badly, takes its note with it; one under way
// is left alone by a sweep, as another running window's would be.
TEST_F(ScratchJournalTest, SavesOfRunsStillGoingAreLeftAloneAndLeaveNoNote) {
  WriteCalls calls;
  calls.journal = &m_journal;
  int swept_during_save = -1;
  calls.fsync = [&](int fd) {
    swept_during_save = static_cast<int>(m_journal.sweep());
    return ::fsync(fd);
  };
  ASSERT_TRUE(write_whole_file(m_folder / "nouveau.md", "contenu", calls));
  EXPECT_EQ(swept_during_save, 0);
  EXPECT_EQ(testing::read_bytes(m_folder / "nouveau.md"), "contenu");
  EXPECT_EQ(notes(), 0u);
  EXPECT_EQ(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()), 1);
}

// What is at the noted place now may not be the writer's any more.
TEST_F(ScratchJournalTest, OnlyTheWritersOwnFileAtTheNotedPlaceIsRemoved) {
  const auto put_in_place = [this](const std::string& how, const std::string& left) {
    if (how == "the folder moved, another in its place") {
      fs::rename(m_folder, m_user.path() / "ailleurs");
      fs::create_directories(m_folder);
      testing::write_bytes(m_folder / left, "autre dossier");
    } else if (how == "a link") {
      fs::remove(m_folder / left);
      fs::create_symlink(m_folder / "cible", m_folder / left);
    } else if (how == "a folder") {
      fs::remove(m_folder / left);
      fs::create_directory(m_folder / left);
    }
  };
  for (const std::string how : {"the folder moved, another in its place", "a link", "a folder"}) {
    SCOPED_TRACE(how);
    const std::string left = hidden_file_of_a_killed_run();
    put_in_place(how, left);
    EXPECT_EQ(m_journal.sweep(), 0u);
    EXPECT_TRUE(fs::exists(fs::symlink_status(m_folder / left)));
    EXPECT_EQ(notes(), 0u);
    fs::remove_all(m_user.path() / "ailleurs");
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
  }
}

// A run killed in the middle of rewriting a file in place (a file with
// other hard links, a folder that takes no new file) leaves it torn; the
// next start puts the old content back and leaves nothing behind.
struct KilledRewrite {
  const char* name;
  bool hard_linked;
  bool folder_takes_no_file;  // the copy then waits in the journal's folder
  // At the first start the folder is out of reach, as a share not mounted
  // yet, its empty mount point in its place; it is back at the second.
  bool folder_away_at_first = false;
};

class KilledInPlaceRewrite : public ScratchJournalTest, public ::testing::WithParamInterface<KilledRewrite> {};

TEST_P(KilledInPlaceRewrite, TheNextStartPutsTheOldContentBack) {
  const KilledRewrite& c = GetParam();
  const fs::path file = m_folder / "classeur.md";
  const std::string old_text(20000, 'a');
  testing::write_bytes(file, old_text);
  if (c.hard_linked) fs::create_hard_link(file, m_folder / "alias.md");
  if (c.folder_takes_no_file) {
    // As an ordinary user, for whom permissions hold.
    if (::geteuid() == 0) {
      ASSERT_EQ(::chmod(m_user.path().c_str(), 0755), 0);
      ASSERT_EQ(::chown(file.c_str(), testing::unprivileged_id, testing::unprivileged_id), 0);
      ASSERT_EQ(::chown(m_notes.path().c_str(), testing::unprivileged_id, testing::unprivileged_id), 0);
    }
    ASSERT_EQ(::chmod(m_folder.c_str(), 0555), 0);
  }
  const auto as_user = [&] { return !c.folder_takes_no_file || testing::drop_privileges(); };

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (!as_user()) ::_exit(3);
    WriteCalls calls;
    calls.journal = &m_journal;
    int writes = 0;
    // A thousand bytes at a time; killed for real after two thousand.
    calls.pwrite = [&](int fd, const void* data, std::size_t size, off_t offset) -> ssize_t {
      if (++writes == 3) ::kill(::getpid(), SIGKILL);
      return ::pwrite(fd, data, std::min<std::size_t>(size, 1000), offset);
    };
    (void)write_whole_file(file, std::string(10000, 'b'), calls);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
  ASSERT_NE(testing::read_bytes(file), old_text) << "the rewrite had not begun";

  const auto start = [&] {
    return testing::report_from_child([&] {
      return as_user() ? std::to_string(m_journal.sweep()) : std::string("cannot drop privileges");
    });
  };
  if (c.folder_away_at_first) {
    const fs::path away = m_user.path() / "ailleurs";
    fs::rename(m_folder, away);
    fs::create_directory(m_folder);
    EXPECT_EQ(start(), "0");
    EXPECT_EQ(notes(), 1u) << "the copy's note was dropped while its folder was away";
    fs::remove(m_folder);
    fs::rename(away, m_folder);
  }
  const std::string swept = start();
  ::chmod(m_folder.c_str(), 0700);

  EXPECT_EQ(swept, "1");
  EXPECT_TRUE(testing::read_bytes(file) == old_text) << "the file is still torn";
  if (c.hard_linked) {
    EXPECT_TRUE(testing::read_bytes(m_folder / "alias.md") == old_text);
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()), c.hard_linked ? 2 : 1);
  EXPECT_EQ(std::distance(fs::directory_iterator(m_notes.path()), fs::directory_iterator()), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, KilledInPlaceRewrite,
                         ::testing::Values(KilledRewrite{"hard_linked", true, false},
                                           KilledRewrite{"folder_takes_no_file", false, true},
                                           KilledRewrite{"folder_away_at_first_start", true, false, true}),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST(ScratchNames, OnlyTheWritersPatternCounts) {
  EXPECT_TRUE(is_scratch_name(".classeur.md.0123456789ab.tmp"));
  for (const char* other : {"classeur.md.0123456789ab.tmp", ".classeur.md.0123456789AB.tmp", ".classeur.md.tmp",
                            ".0123456789ab.tmp", ".a.0123456789ab.txt", "../x/.a.0123456789ab.tmp"}) {
    EXPECT_FALSE(is_scratch_name(other)) << other;
  }
}

}  // namespace
}  // namespace brindlex
