#include "base/file_writer.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <new>
#include <optional>
#include <vector>

#include "base/file_attributes.hpp"
#include "base/file_reader.hpp"
#include "base/name_taking.hpp"
#include "base/path_target.hpp"
#include "base/regular_file.hpp"
#include "base/scratch_file.hpp"
#include "base/scratch_journal.hpp"

namespace brindlex {
namespace {

std::unexpected<std::string> failure(IoResult<void>& result) { return std::unexpected(std::move(result.error())); }
template <typename T>
std::unexpected<std::string> failure_of(const IoResult<T>& result) {
  return std::unexpected(result.error());
}

// What swap_in answers when the name no longer holds the file opened.
constexpr int replaced_meanwhile_error = -1;

// --- the folder ------------------------------------------------------------

struct Folder {
  UniqueFd fd;
  bool can_flush;
};

IoResult<Folder> open_folder(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd) return Folder{std::move(fd), true};
  if (errno != EACCES) return os_failure(errno);
  // A folder that may be entered but not listed still takes files; only
  // flushing its entries is out of reach.
  UniqueFd path_only(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!path_only) return os_failure(errno);
  return Folder{std::move(path_only), false};
}

// --- moving bytes ----------------------------------------------------------

// Reserves the new length, so that a full disk, a quota or a file-size
// limit shows before any byte is written. File systems that cannot
// reserve space are written to all the same.
IoResult<void> reserve_length(int fd, std::size_t length) {
  if (length == 0) return {};
  while (::fallocate(fd, 0, 0, static_cast<off_t>(length)) != 0) {
    if (errno == EINTR) continue;
    if (errno == EOPNOTSUPP || errno == ENOSYS) return {};
    return os_failure(errno);
  }
  return {};
}

IoResult<void> write_all(int fd, std::string_view content, const WriteCalls& calls) {
  std::size_t written = 0;
  while (written < content.size()) {
    const ssize_t put =
        calls.pwrite(fd, content.data() + written, content.size() - written, static_cast<off_t>(written));
    if (put < 0) {
      if (errno == EINTR) continue;
      return os_failure(errno);
    }
    if (put == 0) return fixed_failure(short_write_text);
    written += static_cast<std::size_t>(put);
  }
  return {};
}

IoResult<void> flush(int fd, const WriteCalls& calls) {
  if (calls.fsync(fd) != 0) return os_failure(errno);
  return {};
}

// Copies everything `from` holds to the start of `to`; answers the length.
IoResult<std::size_t> copy_content(int from, int to) {
  off_t in = 0;
  off_t out = 0;
  for (;;) {
    const ssize_t moved = ::copy_file_range(from, &in, to, &out, std::size_t{1} << 30, 0);
    if (moved > 0) continue;
    if (moved < 0 && errno == EINTR) continue;
    // Between file systems, or where the system has no such copy, the
    // bytes go through a buffer; so do files that report no length, which
    // this copy takes for empty.
    if (in == 0 && (moved == 0 || errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
      break;
    }
    if (moved == 0) return static_cast<std::size_t>(in);
    return os_failure(errno);
  }
  std::vector<char> buffer;
  try {
    buffer.resize(std::size_t{1} << 20);
  } catch (const std::bad_alloc&) {
    return fixed_failure(out_of_memory_text);
  }
  for (;;) {
    const ssize_t got = ::pread(from, buffer.data(), buffer.size(), in);
    if (got < 0) {
      if (errno == EINTR) continue;
      return os_failure(errno);
    }
    if (got == 0) return static_cast<std::size_t>(in);
    for (ssize_t put_total = 0; put_total < got;) {
      const ssize_t put = ::pwrite(to, buffer.data() + put_total, static_cast<std::size_t>(got - put_total), out);
      if (put < 0) {
        if (errno == EINTR) continue;
        return os_failure(errno);
      }
      if (put == 0) return fixed_failure(short_write_text);
      put_total += put;
      out += put;
    }
    in += got;
  }
}

// --- replacing by rename ---------------------------------------------------

enum class Outcome { done, rewrite_in_place };

bool folder_refuses(int code) { return code == EACCES || code == EPERM; }

IoResult<void> flush_folder(const Folder& folder, const WriteCalls& calls) {
  if (!folder.can_flush) return {};
  // Some file systems cannot flush a folder; their entries are as safe as
  // they get.
  if (calls.fsync(folder.fd.get()) != 0 && errno != EINVAL && errno != EOPNOTSUPP) return os_failure(errno);
  return {};
}

// Gives the new file the old one's owner.
IoResult<Outcome> take_over_owner(int fd, const struct stat& old) {
  struct stat mine {};
  if (::fstat(fd, &mine) != 0) return os_failure(errno);
  if ((mine.st_uid != old.st_uid || mine.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0) {
    // A replacement would change who owns the file: rewrite it instead.
    if (errno == EPERM || errno == EINVAL) return Outcome::rewrite_in_place;
    return os_failure(errno);
  }
  return Outcome::done;
}

// Gives the new file what the old one carries beyond its content and
// permissions: its owner, then its extended attributes.
IoResult<Outcome> take_over_old_file(int fd, const OpenFile& old) {
  const auto owner = take_over_owner(fd, old.info);
  if (!owner || *owner != Outcome::done) return owner;
  const auto carried = carry_attributes(old.fd.get(), fd);
  if (!carried) return std::unexpected(std::move(carried.error()));
  // One that cannot be carried stays on the old file, rewritten instead.
  return *carried ? Outcome::done : Outcome::rewrite_in_place;
}

bool same_file(const struct stat& one, const struct stat& other) {
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Puts the finished hidden file in the place of `name`, only while `name`
// still holds the file that was opened: a file another program (a sync
// client, an editor) put there meanwhile is never overwritten. Answers
// the error code, 0 once the new content has the name.
int swap_in(const Folder& folder, ScratchFile& scratch, const std::string& name, const OpenFile& old,
            const WriteCalls& calls) {
  const int at = folder.fd.get();
  const char* hidden = scratch.name().c_str();
  if (calls.renameat2(at, hidden, at, name.c_str(), RENAME_EXCHANGE) == 0) {
    // The hidden name now holds what `name` held: the old file, which goes
    // with the hidden name, or a stranger, which is put back.
    struct stat there {};
    if (::fstatat(at, hidden, &there, AT_SYMLINK_NOFOLLOW) == 0 && same_file(there, old.info)) return 0;
    if (calls.renameat2(at, hidden, at, name.c_str(), RENAME_EXCHANGE) != 0) {
      // Neither is lost: the stranger stays under the hidden name.
      scratch.keep();
      return 0;
    }
    return replaced_meanwhile_error;
  }
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system that cannot exchange names: the name is checked just
  // before a plain rename, which narrows the window.
  struct stat there {};
  if (::fstatat(at, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT ? replaced_meanwhile_error : errno;
  }
  if (!same_file(there, old.info)) return replaced_meanwhile_error;
  if (calls.renameat2(at, hidden, at, name.c_str(), 0) != 0) return errno;
  scratch.keep();
  return 0;
}

// Writes the content to a hidden file beside `name` and puts it in the
// place of `name`. `old` is the file replaced, or null for a new file.
IoResult<Outcome> replace_by_rename(const Folder& folder, const std::string& name, const OpenFile* old,
                                    std::string_view content, const WriteCalls& calls) {
  // A new file's permissions come from the umask as for any new file; an
  // existing file's are only given once the hidden file is the caller's.
  auto scratch = ScratchFile::beside(folder.fd.get(), name, old != nullptr ? 0600 : 0666, calls.journal);
  if (!scratch) {
    if (old != nullptr && folder_refuses(scratch.error())) return Outcome::rewrite_in_place;
    return os_failure(scratch.error());
  }
  if (old != nullptr) {
    const auto taken = take_over_old_file(scratch->fd(), *old);
    if (!taken || *taken != Outcome::done) return taken;
  }
  if (auto reserved = reserve_length(scratch->fd(), content.size()); !reserved) return failure(reserved);
  if (auto written = write_all(scratch->fd(), content, calls); !written) return failure(written);
  // The permissions come last: the owner and the data would clear the
  // set-user-ID and set-group-ID bits, and an access control list sets
  // permissions of its own.
  if (old != nullptr && ::fchmod(scratch->fd(), old->info.st_mode & 07777) != 0) return os_failure(errno);
  if (auto flushed = flush(scratch->fd(), calls); !flushed) return failure(flushed);
  if (calls.close(scratch->release_fd()) != 0) return os_failure(errno);

  if (old == nullptr) {
    const auto placed = take_free_name(folder.fd.get(), scratch->name(), name, calls);
    if (!placed) return failure_of(placed);
    // A second name left on the new file is taken off when the scratch
    // goes; the new name stays.
    if (!*placed) scratch->keep();
  } else if (const int error = swap_in(folder, *scratch, name, *old, calls); error != 0) {
    if (error == replaced_meanwhile_error) return fixed_failure(replaced_meanwhile_text);
    // A sticky folder keeps others' files from being replaced, and a file
    // mounted over its name cannot be; both may still be written.
    if (folder_refuses(error) || error == EBUSY || error == EXDEV) return Outcome::rewrite_in_place;
    return os_failure(error);
  }
  // The new content has its name: the write is done. A folder that cannot
  // be flushed leaves only the rename's survival of a power cut unsure,
  // which is no reason to tell the user the save failed.
  (void)flush_folder(folder, calls);
  return Outcome::done;
}

// --- rewriting in place ----------------------------------------------------

// Somewhere to put the file's content aside: beside it or, where the
// folder takes no new file, in the journal's folder, where a next run
// still finds it; without a journal, in memory (within the limit of a
// read). `journal_folder` holds the journal's folder open for the copy.
std::expected<ScratchFile, int> scratch_for_copy(const OpenFile& file, const Folder& folder, const std::string& name,
                                                 const WriteCalls& calls, std::optional<UniqueFd>& journal_folder) {
  auto beside = ScratchFile::copy_beside(folder.fd.get(), name, calls.journal, folder.fd.get(), name, file.info);
  if (beside || !folder_refuses(beside.error())) return beside;
  if (calls.journal != nullptr) {
    if (const auto own = calls.journal->own_folder()) {
      journal_folder.emplace(::open(own->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      if (*journal_folder) {
        auto kept =
            ScratchFile::copy_beside(journal_folder->get(), name, calls.journal, folder.fd.get(), name, file.info);
        if (kept) return kept;
      }
    }
  }
  if (static_cast<std::size_t>(file.info.st_size) > read_size_limit) return std::unexpected(EFBIG);
  return ScratchFile::in_memory();
}

// A flushed copy of the file's content.
IoResult<ScratchFile> put_aside(const OpenFile& file, const Folder& folder, const std::string& name,
                                const WriteCalls& calls, std::optional<UniqueFd>& journal_folder) {
  auto copy = scratch_for_copy(file, folder, name, calls, journal_folder);
  if (!copy) return os_failure(copy.error());
  if (auto copied = copy_content(file.fd.get(), copy->fd()); !copied) return std::unexpected(std::move(copied.error()));
  if (auto flushed = flush(copy->fd(), calls); !flushed) return failure(flushed);
  return std::move(*copy);
}

IoResult<void> rewrite(int fd, std::string_view content, const WriteCalls& calls) {
  if (auto reserved = reserve_length(fd, content.size()); !reserved) return reserved;
  if (auto written = write_all(fd, content, calls); !written) return written;
  if (::ftruncate(fd, static_cast<off_t>(content.size())) != 0) return os_failure(errno);
  if (auto flushed = flush(fd, calls); !flushed) return flushed;
  // Closing a duplicate runs the file system's own flush on closing, and
  // reports its failure while the file is still open to be put back.
  const int duplicate = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (duplicate < 0) return os_failure(errno);
  if (calls.close(duplicate) != 0) return os_failure(errno);
  return {};
}

IoResult<void> put_back(const ScratchFile& copy, int fd, const WriteCalls& calls) {
  const auto length = copy_content(copy.fd(), fd);
  if (!length) return std::unexpected(length.error());
  if (::ftruncate(fd, static_cast<off_t>(*length)) != 0) return os_failure(errno);
  return flush(fd, calls);
}

IoResult<void> rewrite_in_place(const OpenFile& file, bool readable, const Folder& folder, const std::string& name,
                                std::string_view content, const WriteCalls& calls) {
  // Without a copy of the old content a failure could not be undone.
  if (!readable) return os_failure(EACCES);
  std::optional<UniqueFd> journal_folder;
  auto copy = put_aside(file, folder, name, calls, journal_folder);
  if (!copy) return std::unexpected(std::move(copy.error()));
  // From here a run killed leaves a torn file: its note tells the next
  // run to put the copy back. A note that cannot say so goes, leaving the
  // copy to the user rather than to a sweep that would remove it.
  if (ScratchJournal::Note* note = copy->note(); note != nullptr && !note->set_restoring(true)) copy->forget_note();

  auto rewritten = rewrite(file.fd.get(), content, calls);
  if (!rewritten && !put_back(*copy, file.fd.get(), calls)) {
    // The old content could not be put back: the copy is the only one
    // left, and stays, out of any sweep's reach.
    copy->keep();
    return rewritten;
  }
  // The file is whole, new or old: the copy is only to be removed.
  if (ScratchJournal::Note* note = copy->note(); note != nullptr) note->set_restoring(false);
  return rewritten;
}

// --- the two cases ---------------------------------------------------------

IoResult<void> create_file(const std::string& path, std::string_view content, const WriteCalls& calls) {
  const Place place = split_path(path);
  auto folder = open_folder(place.folder);
  if (!folder) return std::unexpected(std::move(folder.error()));
  if (place.name.empty()) return os_failure(ENOENT);
  if (place.trailing_slash) return os_failure(EISDIR);  // a name ending in a slash names a folder
  const auto created = replace_by_rename(*folder, place.name, nullptr, content, calls);
  if (!created) return std::unexpected(created.error());
  return {};
}

// Opening for writing asks the system whether this file may be written,
// exactly as writing it in place would. Reading is needed only to put the
// content aside, so a file that may only be written is opened all the same.
std::expected<OpenFile, int> open_for_writing(const std::string& path, bool& readable) {
  auto file = open_regular_file(path, O_RDWR);
  if (file || file.error() != EACCES) return file;
  readable = false;
  return open_regular_file(path, O_WRONLY);
}

IoResult<void> replace_file(const std::string& path, std::string_view content, const WriteCalls& calls) {
  bool readable = true;
  const auto file = open_for_writing(path, readable);
  if (!file) return os_failure(file.error());

  const Place place = split_path(path);
  auto folder = open_folder(place.folder);
  if (!folder) return std::unexpected(std::move(folder.error()));

  // Replacing a file with other hard links would part it from them.
  if (file->info.st_nlink <= 1) {
    const auto replaced = replace_by_rename(*folder, place.name, &*file, content, calls);
    if (!replaced) return std::unexpected(replaced.error());
    if (*replaced == Outcome::done) return {};
  }
  return rewrite_in_place(*file, readable, *folder, place.name, content, calls);
}

}  // namespace

IoResult<void> write_whole_file(const std::string& path, std::string_view content, const WriteCalls& calls) {
  if (contains_nul(path)) return fixed_failure(nul_in_path_text);
  auto target = follow_links(path);
  if (!target) return std::unexpected(std::move(target.error()));
  if (!target->exists) return create_file(target->path, content, calls);
  return replace_file(target->path, content, calls);
}

}  // namespace brindlex
