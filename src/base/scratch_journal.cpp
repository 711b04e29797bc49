#include "base/scratch_journal.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "base/hex_text.hpp"
#include "base/random_bytes.hpp"
#include "base/unique_fd.hpp"

namespace brindlex {
namespace {

constexpr std::string_view note_suffix = ".note";
// A note being written; renamed to its final name once locked and whole.
constexpr std::string_view draft_suffix = ".draft";
// A folder path, a name and two numbers.
constexpr std::size_t longest_note = PATH_MAX + NAME_MAX + 64;

std::string random_name() {
  std::array<std::byte, 8> bytes{};
  fill_random_bytes(bytes);
  return hex_text(bytes);
}

// The path the open folder `fd` was reached by, as the system knows it.
std::optional<std::string> folder_path(int fd) {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
  if (error || !path.is_absolute()) return std::nullopt;
  return path.string();
}

// A copy's note starts with this, then its state: filling, restoring or done.
constexpr std::string_view copy_mark = "copy ";
constexpr std::size_t state_offset = copy_mark.size();
constexpr char filling_state = 'F';
constexpr char restoring_state = 'R';
constexpr char done_state = 'D';

struct NoteContent {
  dev_t device;
  ino_t inode;
  std::string name;
  std::string folder;
  // For a copy: its state, and the file it was taken from.
  char state = 0;
  dev_t target_folder_device = 0;
  ino_t target_folder_inode = 0;
  dev_t target_device = 0;
  ino_t target_inode = 0;
  std::string target_name{};
  std::string target_folder{};
};

// "<device> <inode>\0<name>\0<folder>": names and paths hold anything but NUL.
std::string note_text(const struct stat& folder, const std::string& name, const std::string& path) {
  std::string text = std::to_string(folder.st_dev) + " " + std::to_string(folder.st_ino);
  text += '\0';
  text += name;
  text += '\0';
  text += path;
  return text;
}

// "copy <state> <folder's device> <inode> <target folder's device> <inode>
// <target's device> <inode>\0<name>\0<folder>\0<target name>\0<target folder>".
std::string copy_note_text(const struct stat& folder, const std::string& name, const std::string& path,
                           const struct stat& target_folder, const std::string& target_name,
                           const std::string& target_path, const struct stat& target) {
  std::string text(copy_mark);
  text += filling_state;
  using Number = unsigned long long;
  for (const Number number : {Number{folder.st_dev}, Number{folder.st_ino}, Number{target_folder.st_dev},
                              Number{target_folder.st_ino}, Number{target.st_dev}, Number{target.st_ino}}) {
    text += ' ';
    text += std::to_string(number);
  }
  for (const std::string* part : {&name, &path, &target_name, &target_path}) {
    text += '\0';
    text += *part;
  }
  return text;
}

std::optional<NoteContent> read_note(int fd) {
  std::string text(longest_note, '\0');
  const ssize_t got = ::pread(fd, text.data(), text.size(), 0);
  if (got <= 0) return std::nullopt;
  text.resize(static_cast<std::size_t>(got));
  const auto parts = note_fields(text);
  if (text.starts_with(copy_mark)) {
    if (parts.size() != 5 || parts[0].size() <= state_offset) return std::nullopt;
    unsigned long long n[6] = {};
    if (std::sscanf(parts[0].c_str() + state_offset + 1, "%llu %llu %llu %llu %llu %llu", &n[0], &n[1], &n[2], &n[3],
                    &n[4], &n[5]) != 6) {
      return std::nullopt;
    }
    return NoteContent{static_cast<dev_t>(n[0]), static_cast<ino_t>(n[1]), parts[1], parts[2],
                       parts[0][state_offset], static_cast<dev_t>(n[2]), static_cast<ino_t>(n[3]),
                       static_cast<dev_t>(n[4]), static_cast<ino_t>(n[5]), parts[3], parts[4]};
  }
  if (parts.size() != 3) return std::nullopt;
  unsigned long long device = 0;
  unsigned long long inode = 0;
  if (std::sscanf(parts[0].c_str(), "%llu %llu", &device, &inode) != 2) return std::nullopt;
  return NoteContent{static_cast<dev_t>(device), static_cast<ino_t>(inode), parts[1], parts[2]};
}

bool write_note(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

// The folder at `path`, if it is still the one noted.
UniqueFd noted_folder(const std::string& path, dev_t device, ino_t inode) {
  UniqueFd folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder) return folder;
  struct stat info{};
  if (::fstat(folder.get(), &info) != 0 || info.st_dev != device || info.st_ino != inode) return UniqueFd(-1);
  return folder;
}

// The noted file, if it is still what the writer left there.
bool is_writers_file(int folder, const std::string& name) {
  if (!is_scratch_name(name)) return false;
  struct stat info{};
  if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
  return S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
}

bool copy_into(int from, int to) {
  std::array<char, 1 << 16> buffer{};
  off_t at = 0;
  for (;;) {
    const ssize_t got = ::pread(from, buffer.data(), buffer.size(), at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    for (ssize_t put_total = 0; put_total < got;) {
      const ssize_t put =
          ::pwrite(to, buffer.data() + put_total, static_cast<std::size_t>(got - put_total), at + put_total);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return false;
      put_total += put;
    }
    at += got;
  }
  return ::ftruncate(to, at) == 0 && ::fsync(to) == 0;
}

// Puts a copy's content back into the file it was taken from, if that is
// still the same file. False when that cannot be known yet.
bool put_copy_back(const NoteContent& note, int copy_folder) {
  // A folder out of reach (a share not mounted, its mount point empty in
  // its place) may come back: the copy waits for it.
  const UniqueFd folder = noted_folder(note.target_folder, note.target_folder_device, note.target_folder_inode);
  if (!folder) return false;
  const UniqueFd target(
      ::openat(folder.get(), note.target_name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat info{};
  if (!target || ::fstat(target.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_dev != note.target_device ||
      info.st_ino != note.target_inode) {
    return true;  // no longer the file the copy was taken from
  }
  const UniqueFd copy(::openat(copy_folder, note.name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  return copy && copy_into(copy.get(), target.get());
}

// Settles a dead run's hidden file; false when its note must stay for a
// later sweep. `removed` counts the hidden file removed.
bool settle(const NoteContent& note, std::size_t& removed) {
  const UniqueFd folder = noted_folder(note.folder, note.device, note.inode);
  // A copy still to be put back waits for its folder to come back.
  if (!folder) return note.state != restoring_state;
  if (!is_writers_file(folder.get(), note.name)) return true;
  if (note.state == restoring_state && !put_copy_back(note, folder.get())) return false;
  if (::unlinkat(folder.get(), note.name.c_str(), 0) == 0) ++removed;
  return true;
}

// A new note of `text`, locked before it has its name, so no sweep ever
// takes it for a dead run's.
std::optional<std::pair<std::filesystem::path, UniqueFd>> make_note(const std::filesystem::path& journal,
                                                                     const std::string& text) {
  std::error_code error;
  std::filesystem::create_directories(journal, error);
  if (error) return std::nullopt;
  const std::string stem = random_name();
  const std::filesystem::path draft = journal / (stem + std::string(draft_suffix));
  const std::filesystem::path final_path = journal / (stem + std::string(note_suffix));
  UniqueFd fd(::open(draft.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd) return std::nullopt;
  if (::flock(fd.get(), LOCK_EX) != 0 || !write_note(fd.get(), text) ||
      ::rename(draft.c_str(), final_path.c_str()) != 0) {
    ::unlink(draft.c_str());
    return std::nullopt;
  }
  return std::pair{final_path, std::move(fd)};
}

}  // namespace

ScratchJournal::Note::Note(Note&& other) noexcept
    : m_path(std::move(other.m_path)), m_lock(std::exchange(other.m_lock, -1)) {}

ScratchJournal::Note::~Note() {
  if (m_lock < 0) return;
  // Removed while still locked: a sweep never sees a note half gone.
  ::unlink(m_path.c_str());
  ::close(static_cast<int>(m_lock));
}

bool ScratchJournal::Note::set_restoring(bool restoring) {
  const char state = restoring ? restoring_state : done_state;
  // On disk before the file is touched: a crash right after must find it.
  const int fd = static_cast<int>(m_lock);
  return ::pwrite(fd, &state, 1, static_cast<off_t>(state_offset)) == 1 && ::fdatasync(fd) == 0;
}

std::optional<ScratchJournal::Note> ScratchJournal::note(int folder, const std::string& name) const {
  struct stat info{};
  if (::fstat(folder, &info) != 0) return std::nullopt;
  const auto path = folder_path(folder);
  if (!path) return std::nullopt;
  auto made = make_note(m_folder, note_text(info, name, *path));
  if (!made) return std::nullopt;
  return Note(std::move(made->first), made->second.release());
}

std::optional<ScratchJournal::Note> ScratchJournal::note_copy(int folder, const std::string& name, int target_folder,
                                                              const std::string& target_name,
                                                              const struct stat& target) const {
  struct stat info{};
  struct stat target_info{};
  if (::fstat(folder, &info) != 0 || ::fstat(target_folder, &target_info) != 0) return std::nullopt;
  const auto path = folder_path(folder);
  const auto target_path = folder_path(target_folder);
  if (!path || !target_path) return std::nullopt;
  auto made = make_note(m_folder, copy_note_text(info, name, *path, target_info, target_name, *target_path, target));
  if (!made) return std::nullopt;
  return Note(std::move(made->first), made->second.release());
}

std::size_t ScratchJournal::sweep() const {
  DIR* listing = ::opendir(m_folder.c_str());
  if (listing == nullptr) return 0;
  std::size_t removed = 0;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    const bool note = name.ends_with(note_suffix);
    if (!note && !name.ends_with(draft_suffix)) continue;
    const std::filesystem::path path = m_folder / name;
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    // Held by a run still going.
    if (!fd || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
    // A draft never had its file created.
    if (note) {
      if (const auto content = read_note(fd.get()); content && !settle(*content, removed)) continue;
    }
    ::unlink(path.c_str());
  }
  ::closedir(listing);
  return removed;
}

}  // namespace brindlex
