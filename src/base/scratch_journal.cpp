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

#include "base/hex_text.hpp"
#include "base/random_bytes.hpp"

namespace brindlex {
namespace {

constexpr std::string_view note_suffix = ".note";
// A note being written; renamed to its final name once locked and whole.
constexpr std::string_view draft_suffix = ".draft";
constexpr std::size_t scratch_random_digits = 12;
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

struct NoteContent {
  dev_t device;
  ino_t inode;
  std::string name;
  std::string folder;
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

std::optional<NoteContent> read_note(int fd) {
  std::string text(longest_note, '\0');
  const ssize_t got = ::pread(fd, text.data(), text.size(), 0);
  if (got <= 0) return std::nullopt;
  text.resize(static_cast<std::size_t>(got));
  const std::size_t first = text.find('\0');
  const std::size_t second = first == std::string::npos ? first : text.find('\0', first + 1);
  if (second == std::string::npos) return std::nullopt;
  unsigned long long device = 0;
  unsigned long long inode = 0;
  if (std::sscanf(text.substr(0, first).c_str(), "%llu %llu", &device, &inode) != 2) return std::nullopt;
  return NoteContent{static_cast<dev_t>(device), static_cast<ino_t>(inode), text.substr(first + 1, second - first - 1),
                     text.substr(second + 1)};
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

// Removes the noted file if it is still what the writer left there.
bool remove_left_file(const NoteContent& note) {
  if (!is_scratch_name(note.name)) return false;
  const UniqueFd folder(::open(note.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder) return false;
  struct stat folder_info{};
  if (::fstat(folder.get(), &folder_info) != 0 || folder_info.st_dev != note.device ||
      folder_info.st_ino != note.inode) {
    return false;
  }
  struct stat info{};
  if (::fstatat(folder.get(), note.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) return false;
  return ::unlinkat(folder.get(), note.name.c_str(), 0) == 0;
}

}  // namespace

ScratchJournal::Note::~Note() {
  // Removed while still locked: a sweep never sees a note half gone.
  if (m_lock) ::unlink(m_path.c_str());
}

std::optional<ScratchJournal::Note> ScratchJournal::note(int folder, const std::string& name) const {
  struct stat info{};
  if (::fstat(folder, &info) != 0) return std::nullopt;
  const auto path = folder_path(folder);
  if (!path) return std::nullopt;
  std::error_code error;
  std::filesystem::create_directories(m_folder, error);
  if (error) return std::nullopt;

  const std::string stem = random_name();
  const std::filesystem::path draft = m_folder / (stem + std::string(draft_suffix));
  const std::filesystem::path final_path = m_folder / (stem + std::string(note_suffix));
  UniqueFd fd(::open(draft.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd) return std::nullopt;
  // Locked before it has its name, so no sweep ever takes it for a dead run's.
  if (::flock(fd.get(), LOCK_EX) != 0 || !write_note(fd.get(), note_text(info, name, *path)) ||
      ::rename(draft.c_str(), final_path.c_str()) != 0) {
    ::unlink(draft.c_str());
    return std::nullopt;
  }
  return Note(final_path, std::move(fd));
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
      if (const auto content = read_note(fd.get()); content && remove_left_file(*content)) ++removed;
    }
    ::unlink(path.c_str());
  }
  ::closedir(listing);
  return removed;
}

bool is_scratch_name(std::string_view name) {
  constexpr std::string_view tail = ".tmp";
  if (name.size() < 1 + 1 + 1 + scratch_random_digits + tail.size()) return false;
  if (!name.starts_with('.') || !name.ends_with(tail) || name.find('/') != std::string_view::npos) return false;
  const std::string_view digits = name.substr(name.size() - tail.size() - scratch_random_digits, scratch_random_digits);
  if (name[name.size() - tail.size() - scratch_random_digits - 1] != '.') return false;
  return digits.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

}  // namespace brindlex
