/*
 * Exercises the whole-file writer against real files in a temporary folder, checking that a save
 * either puts the new content under the name or leaves the folder as it was. Most tests note the
 * names, inode, mode or links first, call write_whole_file, then compare. Faults and poor file
 * systems are played by a WriteCalls whose members are swapped for lambdas that fail on demand and
 * otherwise pass on to the system. The inode tells how a save was made: a new one means the file
 * was replaced, the same one that it was rewritten in place. Tests that change privileges or
 * limits write in a child process and get the outcome back as text.
 */
#include "base/file_writer.hpp"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "case_names.hpp"
#include "child_process.hpp"
#include "commands/text_files.hpp"
#include "temp_dir.hpp"
#include "writer_contents.hpp"

namespace brindlex {
namespace {

namespace fs = std::filesystem;
using testing::failure_of;
using testing::new_content;
using testing::old_content;
using testing::read_bytes;
using testing::report_from_child;
using testing::TempDir;
using testing::unprivileged_id;
using testing::write_bytes;

// Every name under the folder, so that a file left behind shows.
std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    // The relative name is worked out from the text of the two paths, without touching the disk,
    // so a symbolic link is listed under its own name even when its target is missing.
    names.insert(entry.path().lexically_relative(folder).string());
  }
  return names;
}

// Uses lstat, so a symbolic link is described itself rather than its target. A missing path
// throws, which fails the test; callers must not ask about a file that is not there.
struct stat stat_of(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) throw std::runtime_error("lstat failed: " + path);
  return info;
}

// --- failures at every step ----------------------------------------------

enum class Step { data, flush, close, rename, link, unlink };

// The real calls, except that the nth call of one step fails once with the
// given error. Data goes a few bytes per call, so that a failing write
// comes after part of the data, as on a disk that fills up. On a file
// system that `links_only`, a rename that must not replace is refused, as
// some network file systems do, and a new file takes its name by a link.
WriteCalls failing_at(Step step, int nth, int error, bool links_only = false) {
  // The lambdas below capture by copy, so the count sits behind a shared pointer: every copy of
  // them then advances the same number.
  auto seen = std::make_shared<int>(0);
  // A call of another step does not advance the count, since the && stops first. The test is for
  // equality, so the failure happens once: with Step::data and nth 3, calls 1 and 2 write, call 3
  // fails, and call 4 onward writes again, which leaves room for an undo.
  auto fails = [=](Step now) { return now == step && ++*seen == nth; };
  WriteCalls calls;
  calls.pwrite = [=](int fd, const void* data, std::size_t size, off_t offset) -> ssize_t {
    if (fails(Step::data)) {
      errno = error;
      return -1;
    }
    // Returns a short count for anything over 1000 bytes, so the writer has to loop. A fault on
    // the third call thus needs more than 2000 bytes of content to be reached, and up to 2000 are
    // already in the file by then.
    return ::pwrite(fd, data, std::min<std::size_t>(size, 1000), offset);
  };
  calls.fsync = [=](int fd) {
    if (fails(Step::flush)) {
      errno = error;
      return -1;
    }
    return ::fsync(fd);
  };
  calls.close = [=](int fd) {
    const int closed = ::close(fd);  // closed all the same, as the system does
    if (fails(Step::close)) {
      errno = error;
      return -1;
    }
    return closed;
  };
  calls.renameat2 = [=](int from_folder, const char* from, int to_folder, const char* to, unsigned flags) {
    // Tested before the fault, so a refused rename is not counted towards nth. Renames without
    // this flag still go through to the system.
    if (links_only && (flags & RENAME_NOREPLACE) != 0) {
      errno = EINVAL;
      return -1;
    }
    if (fails(Step::rename)) {
      errno = error;
      return -1;
    }
    return ::renameat2(from_folder, from, to_folder, to, flags);
  };
  calls.linkat = [=](int from_folder, const char* from, int to_folder, const char* to, int flags) {
    if (fails(Step::link)) {
      errno = error;
      return -1;
    }
    return ::linkat(from_folder, from, to_folder, to, flags);
  };
  calls.unlinkat = [=](int folder, const char* name, int flags) {
    // On a fault the real call is not made, so the name is still on disk and a later call can take
    // it off.
    if (fails(Step::unlink)) {
      errno = error;
      return -1;
    }
    return ::unlinkat(folder, name, flags);
  };
  return calls;
}

// What stands at the path before the write, which decides what a failed write must leave: the same
// inode with its old content, or no name at all.
enum class Destination {
  existing,     // replaced by rename
  hard_linked,  // rewritten in place after a copy
  missing,
};

struct FaultCase {
  const char* name;
  Destination destination;
  Step step;
  // Counts from 1 over the whole write, whichever file the call is for: a flush of the safety copy
  // counts as well as one of the file itself.
  int nth;
  int error;
  bool shorter = false;  // the new content is shorter than the old
  bool links_only = false;
};

class WriteFault : public ::testing::TestWithParam<FaultCase> {};

// Takes a picture of the folder, makes one step fail, and expects the same picture after: same
// names, same inode, same bytes, and the error of the step that failed.
TEST_P(WriteFault, LeavesTheOldFileAsItWas) {
  const FaultCase& c = GetParam();
  const TempDir dir;
  const std::string path = dir / "doc.txt";
  // The 8000 extra letters are the part that goes when a rewrite cuts the file to a shorter
  // length, so the final comparison fails unless an undo writes them back too.
  const std::string old_long = old_content + std::string(8000, 'o');
  const std::string& old_text = c.shorter ? old_long : old_content;
  if (c.destination != Destination::missing) write_bytes(path, old_text);
  if (c.destination == Destination::hard_linked) fs::create_hard_link(path, dir / "alias.txt");
  const auto names_before = names_in(dir.path());
  // stat_of throws for a path that does not exist, hence the 0, which is not looked at again as
  // the test returns before comparing inodes.
  const ino_t inode_before = c.destination == Destination::missing ? 0 : stat_of(path).st_ino;

  const auto result = write_whole_file(path, new_content(), failing_at(c.step, c.nth, c.error, c.links_only));

  // The text must be that of the injected error, so anything the writer does to clean up
  // afterwards must not put its own error in its place.
  EXPECT_EQ(failure_of(result), os_error_text(c.error));
  EXPECT_EQ(names_in(dir.path()), names_before) << "a file was left behind or removed";
  if (c.destination == Destination::missing) return;
  EXPECT_TRUE(read_bytes(path) == old_text) << "the old content is lost";
  // Also catches a restore that puts the right bytes in a fresh file: the content would match, but
  // other names of the old file would no longer lead to it.
  EXPECT_EQ(stat_of(path).st_ino, inode_before);
  if (c.destination == Destination::hard_linked) {
    EXPECT_TRUE(read_bytes(dir / "alias.txt") == old_text);
  }
}

// In missing_link the rename that must not replace is refused with EINVAL, so the write goes on to
// linkat, whose first call gives EIO. The hard-linked cases with flush 2 fail when the new bytes
// are already in the file, so they pass only if the old ones are put back from the copy.
INSTANTIATE_TEST_SUITE_P(
    Steps, WriteFault,
    ::testing::Values(
        FaultCase{"existing_data", Destination::existing, Step::data, 3, ENOSPC},
        FaultCase{"existing_flush", Destination::existing, Step::flush, 1, EIO},
        FaultCase{"existing_close", Destination::existing, Step::close, 1, EIO},
        FaultCase{"existing_rename", Destination::existing, Step::rename, 1, EIO},
        FaultCase{"missing_data", Destination::missing, Step::data, 3, ENOSPC},
        FaultCase{"missing_flush", Destination::missing, Step::flush, 1, EIO},
        FaultCase{"missing_close", Destination::missing, Step::close, 1, EDQUOT},
        FaultCase{"missing_rename", Destination::missing, Step::rename, 1, ENOSPC},
        FaultCase{"missing_link", Destination::missing, Step::link, 1, EIO, false, true},
        // The first flush is the copy's, before the file is touched.
        FaultCase{"hard_linked_copy_flush", Destination::hard_linked, Step::flush, 1, EIO},
        FaultCase{"hard_linked_data", Destination::hard_linked, Step::data, 3, ENOSPC},
        FaultCase{"hard_linked_flush", Destination::hard_linked, Step::flush, 2, EIO},
        FaultCase{"hard_linked_close", Destination::hard_linked, Step::close, 1, EIO},
        FaultCase{"hard_linked_shorter_data", Destination::hard_linked, Step::data, 3, ENOSPC, true},
        // By then the old file has been cut to the new length.
        FaultCase{"hard_linked_shorter_flush", Destination::hard_linked, Step::flush, 2, EIO, true}),
    [](const auto& instance) { return std::string(instance.param.name); });

// Once the new content has the file's name the save is made, whatever
// fails after: the folder's flush, or taking off the hidden name that a
// link left on the new file. Nothing of the writer's stays behind.
struct LateFaultCase {
  const char* name;
  Destination destination;
  Step step;
  int nth;
  // Refuses the rename that must not replace, so that a new file is named by linkat and the unlink
  // of its hidden name is reached.
  bool links_only = false;
};

class WriteLateFault : public ::testing::TestWithParam<LateFaultCase> {};

// The counterpart of LeavesTheOldFileAsItWas: the same kind of fault, but after the point where
// the name leads to the new content. Reporting an error here would tell the caller that a save had
// failed when it is already visible.
TEST_P(WriteLateFault, IsNoFailedWrite) {
  const LateFaultCase& c = GetParam();
  const TempDir dir;
  const std::string path = dir / "doc.txt";
  if (c.destination == Destination::existing) write_bytes(path, old_content);

  const auto result = write_whole_file(path, "neuf", failing_at(c.step, c.nth, EIO, c.links_only));

  EXPECT_EQ(failure_of(result), "(success)");
  EXPECT_EQ(read_bytes(path), "neuf");
  // The link count also covers names outside this folder. A count of 2 would mean that the name
  // left by linkat is still on the file.
  EXPECT_EQ(stat_of(path).st_nlink, 1u);
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"doc.txt"});
}

// In missing_unlink_after_link the new file has two names once linkat succeeds, and the first
// unlink of the hidden one fails with EIO. The test still expects one name, so that single failure
// must not be the end of the matter.
INSTANTIATE_TEST_SUITE_P(
    Steps, WriteLateFault,
    ::testing::Values(
        // The second flush is the folder's, after the rename.
        LateFaultCase{"existing_folder_flush", Destination::existing, Step::flush, 2},
        LateFaultCase{"missing_folder_flush", Destination::missing, Step::flush, 2},
        LateFaultCase{"missing_unlink_after_link", Destination::missing, Step::unlink, 1, true}),
    [](const auto& instance) { return std::string(instance.param.name); });

// A sync client or an editor that puts its own file in the name while
// the save is being written: its file is kept, never overwritten.
class WriteOverReplacedFile : public ::testing::TestWithParam<bool> {};

// Another file takes the name at the last moment, just before the writer's first rename. The save
// must then fail, keep that file and leave none of its own behind, whether or not the file system
// can swap two names.
TEST_P(WriteOverReplacedFile, LeavesTheOtherProgramsFile) {
  const bool exchanges = GetParam();
  const TempDir dir;
  const std::string path = dir / "doc.txt";
  write_bytes(path, old_content);
  const fs::path other = dir / "sync.tmp";
  // Shared for the same reason as the count in failing_at: a copy of the lambda with its own flag
  // could put the other file in place a second time.
  auto pending = std::make_shared<bool>(true);
  WriteCalls calls;
  calls.renameat2 = [=](int from_folder, const char* from, int to_folder, const char* to, unsigned flags) {
    if (std::exchange(*pending, false)) {
      // Written aside and renamed over the path, so doc.txt becomes a different inode rather than
      // the old one with new bytes. The rename also uses up sync.tmp, which is why it is not among
      // the names expected at the end.
      write_bytes(other, "version du client");
      fs::rename(other, path);
    }
    // The refusal comes after the other file has arrived, so with no swap available the writer has
    // to find out about it in some other way before a plain rename would overwrite it.
    if (!exchanges && (flags & RENAME_EXCHANGE) != 0) {
      errno = EINVAL;
      return -1;
    }
    return ::renameat2(from_folder, from, to_folder, to, flags);
  };

  const auto result = write_whole_file(path, new_content(), calls);

  EXPECT_EQ(failure_of(result), replaced_meanwhile_text);
  EXPECT_EQ(read_bytes(path), "version du client");
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"doc.txt"});
}

INSTANTIATE_TEST_SUITE_P(FileSystems, WriteOverReplacedFile, ::testing::Bool(),
                         [](const auto& instance) { return instance.param ? "exchanging" : "renaming_only"; });

// --- a file-size limit, as the system reports it -------------------------

class WriteTooLarge : public ::testing::TestWithParam<Destination> {};

// Lets the system itself produce the error instead of a lambda, and goes through write_text_file,
// so the message shown to the user is checked as well.
TEST_P(WriteTooLarge, FailsWithTheSystemsErrorAndKeepsTheOldContent) {
  const TempDir dir;
  const std::string path = dir / "doc.txt";
  const std::string old_text(1000, 'o');
  if (GetParam() != Destination::missing) write_bytes(path, old_text);
  if (GetParam() == Destination::hard_linked) fs::create_hard_link(path, dir / "alias.txt");
  const auto names_before = names_in(dir.path());

  // A size limit and an ignored signal belong to the whole process. Setting them in a child keeps
  // them away from the other tests, and the hard limit, lowered too, need not be raised again.
  const std::string report = report_from_child([&] {
    // Ignored, as the program does, the signal leaves the error to report.
    std::signal(SIGXFSZ, SIG_IGN);
    // The 20000 new bytes cross the limit of 8192 part of the way through, while the 1000 old ones
    // fit well below it, so a copy or a restore of them is not hindered.
    const rlimit small{8192, 8192};
    if (::setrlimit(RLIMIT_FSIZE, &small) != 0) return std::string("setrlimit failed");
    const CommandResult result = write_text_file(path, std::string(20000, 'n'));
    return result ? std::string("(success)") : result.error();
  });

  // The literal is split after \x89 because a hexadecimal escape takes in every hex digit that
  // follows: the c of "criture" would otherwise become part of it.
  EXPECT_EQ(report, "\xC3\x89" "criture impossible : File too large (os error 27)");
  EXPECT_EQ(names_in(dir.path()), names_before);
  if (GetParam() != Destination::missing) {
    EXPECT_TRUE(read_bytes(path) == old_text);
  }
}

INSTANTIATE_TEST_SUITE_P(Destinations, WriteTooLarge,
                         ::testing::Values(Destination::existing, Destination::hard_linked, Destination::missing),
                         [](const auto& instance) {
                           switch (instance.param) {
                             case Destination::existing: return std::string("existing");
                             case Destination::hard_linked: return std::string("hard_linked");
                             // Leaves the switch for the return below, so the lambda gives a
                             // string on every path.
                             case Destination::missing: break;
                           }
                           return std::string("missing");
                         });

// --- links ---------------------------------------------------------------

struct LinkCase {
  const char* name;
  // A plain function pointer, which a lambda converts to only if it captures nothing; each case
  // therefore gets the folder as its argument.
  void (*prepare)(const TempDir&);  // leaves the old content in "cible.txt" or nowhere
  const char* written;              // the path given to the writer
  const char* target;               // where the content must land
};

class WriteThroughLinks : public ::testing::TestWithParam<LinkCase> {};

// Records each link and what it points to, writes through one of them, then expects every link
// unchanged and the content in the plain file at the end of the chain.
TEST_P(WriteThroughLinks, LinksStayAndTheirTargetIsReplaced) {
  const TempDir dir;
  // Made before prepare runs, since several cases put a file or a link inside it.
  fs::create_directory(dir / "sous");
  GetParam().prepare(dir);
  std::vector<std::pair<std::string, fs::path>> links;  // name, what it points to
  for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
    if (entry.is_symlink()) links.emplace_back(entry.path().string(), fs::read_symlink(entry.path()));
  }
  auto names_expected = names_in(dir.path());
  // Changes the set only when the target does not exist yet. For the dangling link the names go
  // from lien and sous to those two plus sous/nouveau.txt; elsewhere the target is already in the
  // set.
  names_expected.insert(GetParam().target);

  ASSERT_TRUE(write_whole_file(dir / GetParam().written, "nouveau \xC3\xA9"));

  EXPECT_EQ(read_bytes(dir / GetParam().target), "nouveau \xC3\xA9");
  EXPECT_FALSE(fs::is_symlink(dir / GetParam().target));
  for (const auto& [name, points_to] : links) {
    EXPECT_TRUE(fs::is_symlink(name)) << name << " is no longer a link";
    EXPECT_EQ(fs::read_symlink(name), points_to);
  }
  EXPECT_EQ(names_in(dir.path()), names_expected);
}

INSTANTIATE_TEST_SUITE_P(
    Chains, WriteThroughLinks,
    ::testing::Values(
        LinkCase{"relative",
                 [](const TempDir& d) {
                   write_bytes(d / "cible.txt", old_content);
                   fs::create_symlink("cible.txt", d / "lien");
                 },
                 "lien", "cible.txt"},
        LinkCase{"into_a_subfolder",
                 [](const TempDir& d) {
                   write_bytes(d / "sous/cible.txt", old_content);
                   fs::create_symlink("sous/cible.txt", d / "lien");
                 },
                 "lien", "sous/cible.txt"},
        LinkCase{"relative_to_its_own_folder",
                 [](const TempDir& d) {
                   write_bytes(d / "cible.txt", old_content);
                   // A relative target is read from the folder that holds the link, here sous,
                   // which gives cible.txt at the top. Read from the top folder it would lead out
                   // of the temporary folder.
                   fs::create_symlink("../cible.txt", d / "sous/lien");
                 },
                 "sous/lien", "cible.txt"},
        LinkCase{"absolute",
                 [](const TempDir& d) {
                   write_bytes(d / "sous/cible.txt", old_content);
                   fs::create_symlink(d / "sous/cible.txt", d / "lien");
                 },
                 "lien", "sous/cible.txt"},
        LinkCase{"chain",
                 [](const TempDir& d) {
                   write_bytes(d / "cible.txt", old_content);
                   fs::create_symlink("../cible.txt", d / "sous/second");
                   // Each hop has its own starting folder: premier leads to sous/second from the
                   // top, and second leads to ../cible.txt from sous, back to cible.txt at the
                   // top.
                   fs::create_symlink("sous/second", d / "premier");
                 },
                 "premier", "cible.txt"},
        LinkCase{"dangling_creates_its_target",
                 [](const TempDir& d) { fs::create_symlink("sous/nouveau.txt", d / "lien"); }, "lien",
                 "sous/nouveau.txt"},
        LinkCase{"link_to_a_hard_linked_file",
                 [](const TempDir& d) {
                   write_bytes(d / "cible.txt", old_content);
                   fs::create_hard_link(d / "cible.txt", d / "sous/autre.txt");
                   fs::create_symlink("cible.txt", d / "lien");
                 },
                 "lien", "cible.txt"}),
    [](const auto& instance) { return std::string(instance.param.name); });

class LinkChainLength : public ::testing::TestWithParam<int> {};

TEST_P(LinkChainLength, FollowsAsManyLinksAsTheSystem) {
  const TempDir dir;
  write_bytes(dir / "cible.txt", old_content);
  std::string next = "cible.txt";
  // Each link points to the one made before it, and the writer gets the last. With 3, lien2 leads
  // to lien1, lien1 to lien0 and lien0 to cible.txt, so the parameter is the number of links to
  // follow.
  for (int i = 0; i < GetParam(); ++i) {
    const std::string name = "lien" + std::to_string(i);
    fs::create_symlink(next, dir / name);
    next = name;
  }

  const auto result = write_whole_file(dir / next, "neuf");

  // Linux follows up to 40 links in one lookup and fails with ELOOP on the next. A writer that
  // walks the links by itself has to stop at the same count.
  if (GetParam() <= 40) {
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(read_bytes(dir / "cible.txt"), "neuf");
  } else {
    EXPECT_EQ(failure_of(result), "Too many levels of symbolic links (os error 40)");
    // Read by its own name, since the system would refuse to open it through a chain of 41 links.
    EXPECT_EQ(read_bytes(dir / "cible.txt"), old_content);
  }
}

// 40 and 41 stand on either side of the limit, so a count that is off by one fails one of them.
INSTANTIATE_TEST_SUITE_P(Hops, LinkChainLength, ::testing::Values(1, 40, 41));

// Giving the name to a new file would leave alias.txt on the old inode with the old content. The
// file must be rewritten in place, hence the same inode and still two links.
TEST(WriteHardLinked, EveryNameSeesTheNewContent) {
  const TempDir dir;
  const std::string path = dir / "doc.txt";
  write_bytes(path, old_content);
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  fs::create_hard_link(path, dir / "alias.txt");
  const struct stat before = stat_of(path);

  ASSERT_TRUE(write_whole_file(path, new_content()));

  const struct stat after = stat_of(path);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_nlink, 2u);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_TRUE(read_bytes(dir / "alias.txt") == new_content());
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"alias.txt", "doc.txt"}));
}

// --- permissions and owner -----------------------------------------------

class WriteKeepsMode : public ::testing::TestWithParam<mode_t> {};

TEST_P(WriteKeepsMode, OnTheReplacement) {
  const TempDir dir;
  const std::string path = dir / "doc.txt";
  write_bytes(path, old_content);
  // Set by chmod after the file exists, because the umask can take bits off the mode given at
  // creation.
  ASSERT_EQ(::chmod(path.c_str(), GetParam()), 0);

  ASSERT_TRUE(write_whole_file(path, "neuf"));

  // The mask drops the file type but keeps the set-user-ID, set-group-ID and sticky bits, so 04750
  // is compared in full.
  EXPECT_EQ(stat_of(path).st_mode & 07777, GetParam());
  EXPECT_EQ(read_bytes(path), "neuf");
}

// 04750 has the set-user-ID bit, which a write or a change of owner can clear, so the order in
// which a replacement gets its data, owner and mode matters. The test names show the modes in
// decimal: 0640 gives mode_416.
INSTANTIATE_TEST_SUITE_P(Modes, WriteKeepsMode, ::testing::Values(0640, 0600, 0604, 0660, 0755, 04750),
                         [](const auto& instance) { return "mode_" + std::to_string(instance.param); });

class NewFileMode : public ::testing::TestWithParam<mode_t> {};

TEST_P(NewFileMode, ComesFromTheUmask) {
  const TempDir dir;
  // The umask belongs to the process, so it is put back before anything is asserted: a failed
  // ASSERT returns from the test at once and would leave the mask to the tests after it.
  const mode_t saved = ::umask(GetParam());
  const auto result = write_whole_file(dir / "nouveau.txt", "neuf");
  ::umask(saved);

  ASSERT_TRUE(result) << result.error();
  // With a umask of 027 this is 0640, and with 077 it is 0600: a new file gets no execute bit and
  // none that the mask takes away.
  EXPECT_EQ(stat_of(dir / "nouveau.txt").st_mode & 07777, 0666 & ~GetParam());
}

INSTANTIATE_TEST_SUITE_P(Masks, NewFileMode, ::testing::Values(022, 027, 077, 0),
                         [](const auto& instance) { return "umask_" + std::to_string(instance.param); });

TEST(WriteKeepsOwner, OfAFileTheProgramMayGiveAway) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  const TempDir dir;
  const std::string path = dir / "doc.txt";
  write_bytes(path, old_content);
  ASSERT_EQ(::chown(path.c_str(), unprivileged_id, unprivileged_id), 0);

  ASSERT_TRUE(write_whole_file(path, "neuf"));

  // A file that root creates starts out as root's, so a replacement has to be handed over to the
  // old file's user and group.
  EXPECT_EQ(stat_of(path).st_uid, unprivileged_id);
  EXPECT_EQ(stat_of(path).st_gid, unprivileged_id);
  EXPECT_EQ(read_bytes(path), "neuf");
}

// --- what a file carries beyond its content ---------------------------

std::optional<std::string> attribute_of(const std::string& path, const char* name) {
  // Holds the values used here, the longest being the 44 bytes of the access control list. A value
  // over 256 bytes makes getxattr fail and would look like a missing attribute.
  std::string value(256, '\0');
  const ssize_t length = ::getxattr(path.c_str(), name, value.data(), value.size());
  if (length < 0) return std::nullopt;
  value.resize(static_cast<std::size_t>(length));
  return value;
}

// An access control list that also lets `user` read the file, in the
// system's own form: a version, then (tag, permissions, id) entries in
// order, little-endian.
std::string acl_also_for(uid_t user) {
  std::string bytes;
  // Appends the low `size` bytes of the value, lowest first: put(2, 4) gives 02 00 00 00. The
  // shifts make the order the same whatever the machine's own.
  auto put = [&](std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  constexpr std::uint32_t no_id = 0xFFFFFFFF;
  struct Entry {
    std::uint32_t tag, permissions, id;
  };
  put(2, 4);
  // Five entries of 2 + 2 + 4 bytes follow the 4-byte version, 44 bytes in all. The tests compare
  // the attribute byte for byte with this string after the write.
  for (const Entry entry : {Entry{0x01, 6, no_id}, Entry{0x02, 4, user}, Entry{0x04, 4, no_id},
                            Entry{0x10, 4, no_id}, Entry{0x20, 0, no_id}}) {
    put(entry.tag, 2);
    put(entry.permissions, 2);
    put(entry.id, 4);
  }
  return bytes;
}

// Sets an attribute for a test; false where this file system keeps no
// such attribute, so that the test can be skipped.
bool try_set(const std::string& path, const char* name, std::string_view value) {
  // Flags of 0 create the attribute or replace one already there.
  if (::setxattr(path.c_str(), name, value.data(), value.size(), 0) == 0) return true;
  // These errors mean that the attribute cannot be kept or set here, which is a reason to skip.
  // Any other one throws, so that a real problem does not pass for a skipped test.
  if (errno == ENOTSUP || errno == EPERM || errno == EACCES) return false;
  throw std::runtime_error(std::string("setxattr failed: ") + name);
}

// Who runs the write: the test's own user, or one that has dropped root's privileges and owns the
// file.
enum class Writer { test_user, ordinary_user };

class WriteKeepsAttributes : public ::testing::TestWithParam<Writer> {};

TEST_P(WriteKeepsAttributes, OnTheReplacement) {
  const bool ordinary = GetParam() == Writer::ordinary_user;
  if (ordinary && ::geteuid() != 0) GTEST_SKIP() << "needs to give a file to another user";
  const TempDir dir;
  const std::string path = dir / "doc.txt";
  write_bytes(path, old_content);
  if (ordinary) {
    ASSERT_EQ(::chown(path.c_str(), unprivileged_id, unprivileged_id), 0);
  }
  // Names a user other than the file's owner, so the list grants something that the mode bits
  // alone cannot express.
  const std::string acl = acl_also_for(unprivileged_id + 1);
  if (!try_set(path, "user.brindlex", "partag\xC3\xA9") || !try_set(path, "system.posix_acl_access", acl)) {
    GTEST_SKIP() << "the temporary folder's file system keeps no user attribute or access control list";
  }
  // Taken after the list is set, because setting it also changes the file's permission bits.
  const struct stat before = stat_of(path);
  // Lets the ordinary user create the replacement in a folder that belongs to the test's user.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);

  const std::string report = report_from_child([&] {
    if (ordinary && !testing::drop_privileges()) return std::string("cannot drop privileges");
    return failure_of(write_whole_file(path, "neuf"));
  });

  ASSERT_EQ(report, "(success)");
  const struct stat after = stat_of(path);
  // Without a new inode the checks below would prove little: a file rewritten in place keeps its
  // attributes without anyone copying them.
  EXPECT_NE(after.st_ino, before.st_ino) << "rewritten in place rather than replaced";
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(attribute_of(path, "user.brindlex"), "partag\xC3\xA9");
  EXPECT_EQ(attribute_of(path, "system.posix_acl_access"), acl);
  EXPECT_EQ(read_bytes(path), "neuf");
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"doc.txt"});
}

INSTANTIATE_TEST_SUITE_P(Writers, WriteKeepsAttributes, ::testing::Values(Writer::test_user, Writer::ordinary_user),
                         [](const auto& instance) {
                           return std::string(instance.param == Writer::test_user ? "test_user" : "ordinary_user");
                         });

// The opposite outcome to OnTheReplacement. A replacement made by an ordinary user would lose the
// label, so the writer is expected to keep the inode and, with it, everything attached to it.
TEST(WriteKeepsAttributes, ThatTheWriterCannotSetByRewritingInPlace) {
  // Any user may read a security label, but only the administrator may
  // give one to a new file.
  if (::geteuid() != 0) GTEST_SKIP() << "needs to label a file of another user";
  const TempDir dir;
  const std::string path = dir / "doc.txt";
  write_bytes(path, old_content);
  ASSERT_EQ(::chown(path.c_str(), unprivileged_id, unprivileged_id), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  if (!try_set(path, "security.brindlex", "\xC3\xA9tiquette") || !try_set(path, "user.brindlex", "partag\xC3\xA9")) {
    GTEST_SKIP() << "the temporary folder's file system keeps no such security label";
  }
  const ino_t inode_before = stat_of(path).st_ino;
  // With the folder open to all, nothing there prevents a replacement, so it is the label that
  // must lead the writer to rewrite in place.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);

  const std::string report = report_from_child([&] {
    if (!testing::drop_privileges()) return std::string("cannot drop privileges");
    return failure_of(write_whole_file(path, new_content()));
  });

  ASSERT_EQ(report, "(success)");
  EXPECT_EQ(stat_of(path).st_ino, inode_before);
  EXPECT_EQ(attribute_of(path, "security.brindlex"), "\xC3\xA9tiquette");
  EXPECT_EQ(attribute_of(path, "user.brindlex"), "partag\xC3\xA9");
  EXPECT_EQ(stat_of(path).st_mode & 07777, 0644u);
  EXPECT_TRUE(read_bytes(path) == new_content());
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"doc.txt"});
}

// --- a new file and another program creating the same name -------------

struct NamingCase {
  const char* name;
  bool refuses_no_replace;  // as some network and user-space file systems do
  bool refuses_links;
};

// The real calls on a file system that may lack some ways of naming a
// file; `meanwhile` runs once, just before the finished file is named.
WriteCalls file_system_that(const NamingCase& c, std::function<void()> meanwhile = {}) {
  // Shared by the copies of the lambda, so that `meanwhile` runs once in all and not once per
  // copy.
  auto pending = std::make_shared<std::function<void()>>(std::move(meanwhile));
  WriteCalls calls;
  calls.renameat2 = [=](int from_folder, const char* from, int to_folder, const char* to, unsigned flags) {
    // The function is taken out before it is called, which leaves an empty one for later renames.
    // An empty `meanwhile`, the default, is skipped. It runs ahead of the refusal below, so the
    // other file is there before the writer turns to another way of naming.
    if (*pending) std::exchange(*pending, {})();
    // Refuses every rename with a flag, exchanges included; a plain rename still works.
    if (flags != 0 && c.refuses_no_replace) {
      errno = EINVAL;
      return -1;
    }
    return ::renameat2(from_folder, from, to_folder, to, flags);
  };
  calls.linkat = [=](int from_folder, const char* from, int to_folder, const char* to, int flags) {
    if (c.refuses_links) {
      errno = EPERM;
      return -1;
    }
    return ::linkat(from_folder, from, to_folder, to, flags);
  };
  return calls;
}

class WriteNewFile : public ::testing::TestWithParam<NamingCase> {};

TEST_P(WriteNewFile, IsCreated) {
  const TempDir dir;
  const std::string path = dir / "nouveau.txt";

  const auto result = write_whole_file(path, "neuf", file_system_that(GetParam()));

  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(read_bytes(path), "neuf");
  // A file named by linkat has two names until the hidden one is removed, so this shows that the
  // removal took place.
  EXPECT_EQ(stat_of(path).st_nlink, 1u);
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"nouveau.txt"});
}

// Another program creates the name between the start of the write and the naming of the finished
// file. The write must fail with EEXIST and leave that program's content alone.
TEST_P(WriteNewFile, NeverTakesTheNameOfAFileCreatedMeanwhile) {
  const TempDir dir;
  const std::string path = dir / "nouveau.txt";

  const auto result =
      write_whole_file(path, "neuf", file_system_that(GetParam(), [&] { write_bytes(path, "autre programme"); }));

  EXPECT_EQ(failure_of(result), "File exists (os error 17)");
  EXPECT_EQ(read_bytes(path), "autre programme");
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"nouveau.txt"}) << "the hidden file was left behind";
}

// A rename with RENAME_NOREPLACE and a linkat both fail by themselves when the name is taken. The
// case "neither" takes both away, and the writer must still create the file and still refuse a
// taken name.
INSTANTIATE_TEST_SUITE_P(FileSystems, WriteNewFile,
                         ::testing::Values(NamingCase{"renaming_without_replacing", false, false},
                                           NamingCase{"linking_only", true, false},
                                           NamingCase{"neither", true, true}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// --- what an ordinary user may and may not do ----------------------------

struct UserCase {
  const char* name;
  mode_t folder_mode;
  mode_t file_mode;
  bool owned_by_user;  // else by the test's user, which only matters for root
  bool hard_linked;
  bool fault;          // a write that fails after part of the data
  // The text expected from failure_of. It also settles the content expected afterwards: the new
  // one for "(success)", the old one for any error.
  std::string_view outcome;
};

class WriteAsUser : public ::testing::TestWithParam<UserCase> {};

TEST_P(WriteAsUser, WritesWhatItMayAndNothingElse) {
  const UserCase& c = GetParam();
  if (!c.owned_by_user && ::geteuid() != 0) GTEST_SKIP() << "needs a file of another user";
  const TempDir dir;
  const std::string path = dir / "doc.txt";
  write_bytes(path, old_content);
  if (c.hard_linked) fs::create_hard_link(path, dir / "alias.txt");
  // Without root the file already belongs to the user who runs the test, and there is nobody to
  // give it to.
  if (c.owned_by_user && ::geteuid() == 0) {
    ASSERT_EQ(::chown(path.c_str(), unprivileged_id, unprivileged_id), 0);
  }
  ASSERT_EQ(::chmod(path.c_str(), c.file_mode), 0);
  const struct stat before = stat_of(path);
  // Listed before the folder gets its mode, as 0333 lets nobody but root read the names. The alias
  // is made earlier for a like reason: a folder of 0555 takes no new name.
  const auto names_before = names_in(dir.path());
  ASSERT_EQ(::chmod(dir.path().c_str(), c.folder_mode), 0);

  // Dropping privileges is left to the child, so the parent can still open the folder again, read
  // the file back and delete both.
  const std::string report = report_from_child([&] {
    if (!testing::drop_privileges()) return std::string("cannot drop privileges");
    const auto result = c.fault ? write_whole_file(path, new_content(), failing_at(Step::data, 3, ENOSPC))
                                : write_whole_file(path, new_content());
    return failure_of(result);
  });
  ::chmod(dir.path().c_str(), 0700);

  EXPECT_EQ(report, c.outcome);
  // Read before the file's mode is changed for reading it back, so that the comparison sees the
  // mode the writer left.
  const struct stat after = stat_of(path);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(names_in(dir.path()), names_before);
  ::chmod(path.c_str(), 0600);  // to read a write-only file back
  EXPECT_TRUE(read_bytes(path) == (c.outcome == "(success)" ? new_content() : old_content));
  if (c.hard_linked) {
    // Holds after a success and after a refusal alike: both names must still lead to the same
    // content.
    EXPECT_TRUE(read_bytes(dir / "alias.txt") == read_bytes(path));
  }
}

// In the two put_back cases the third data call fails when up to 2000 bytes of the only file on
// disk are already overwritten, so the old content comes back only if the writer restores it. The
// owner, mode and names are compared in every case, whatever its outcome.
INSTANTIATE_TEST_SUITE_P(
    Permissions, WriteAsUser,
    ::testing::Values(
        // The folder takes no new file: the file is rewritten in place,
        // its copy kept in memory.
        UserCase{"read_only_folder", 0555, 0666, true, false, false, "(success)"},
        UserCase{"read_only_folder_hard_linked", 0555, 0666, true, true, false, "(success)"},
        UserCase{"read_only_folder_failure_put_back", 0555, 0666, true, false, true,
                 "No space left on device (os error 28)"},
        // A folder that takes files but cannot be listed.
        UserCase{"folder_not_listable", 0333, 0666, true, false, false, "(success)"},
        // The folder would let the file be replaced, but the file itself
        // may not be written.
        UserCase{"read_only_file", 0777, 0444, true, false, false, "Permission denied (os error 13)"},
        UserCase{"write_only_file", 0777, 0222, true, false, false, "(success)"},
        // Without a copy the rewrite could not be undone.
        UserCase{"write_only_file_hard_linked", 0777, 0222, true, true, false, "Permission denied (os error 13)"},
        // A replacement would belong to the user: the file is rewritten in
        // place and keeps its owner.
        UserCase{"file_of_another_user", 0777, 0666, false, false, false, "(success)"},
        UserCase{"file_of_another_user_failure_put_back", 0777, 0666, false, false, true,
                 "No space left on device (os error 28)"}),
    [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace brindlex
