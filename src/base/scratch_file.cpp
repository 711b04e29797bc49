/*
 * Makes files that are unlinked when the object holding them goes, unless kept. beside() and
 * copy_beside() each hand create() a callback that asks the journal for a note, run for every
 * candidate name before the file is opened. The stored name doubles as the cleanup flag: the
 * destructor unlinks it while it is set, and in_memory() leaves it empty. The folder descriptor is
 * borrowed, so it must stay open as long as a name is held.
 */
#include "base/scratch_file.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <utility>

namespace brindlex {
namespace {

// Room for the dot, the random part and ".tmp" within a 255-byte name.
constexpr std::size_t longest_name_kept = 200;
constexpr int creation_attempts = 100;

std::string random_part() {
  std::array<unsigned char, 6> bytes{};
  // A short answer counts as failure too: the clock then overwrites all six bytes.
  if (::getrandom(bytes.data(), bytes.size(), GRND_NONBLOCK) != static_cast<ssize_t>(bytes.size())) {
    // Early in boot there may be no entropy yet; the clock will do, since
    // an existing name is never taken (the file is created exclusively).
    auto ticks = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (auto& byte : bytes) {
      byte = static_cast<unsigned char>(ticks);
      ticks >>= 8;
    }
  }
  constexpr std::string_view digits = "0123456789abcdef";
  std::string text;
  for (const unsigned char byte : bytes) {
    text += digits[byte >> 4];
    text += digits[byte & 0xF];
  }
  return text;
}

}  // namespace

ScratchFile::ScratchFile(int folder, std::string name, int fd, std::optional<ScratchJournal::Note> note) noexcept
    : m_folder(folder), m_note(std::move(note)), m_name(std::move(name)), m_fd(fd) {}

// A moved-from optional still holds a value and a moved-from string may keep its text, so both are
// reset; otherwise the old object could unlink the new one's file.
ScratchFile::ScratchFile(ScratchFile&& other) noexcept
    : m_folder(other.m_folder),
      m_note(std::exchange(other.m_note, std::nullopt)),
      m_name(std::exchange(other.m_name, {})),
      m_fd(std::move(other.m_fd)) {}

ScratchFile::~ScratchFile() {
  if (!m_name.empty()) ::unlinkat(m_folder, m_name.c_str(), 0);
}

std::expected<ScratchFile, int> ScratchFile::beside(int folder, std::string_view name, mode_t mode,
                                                    const ScratchJournal* journal) {
  return create(folder, name, mode, [&](const std::string& scratch_name) -> std::optional<ScratchJournal::Note> {
    if (journal == nullptr) return std::nullopt;
    return journal->note(folder, scratch_name);
  });
}

std::expected<ScratchFile, int> ScratchFile::copy_beside(int folder, std::string_view name,
                                                         const ScratchJournal* journal, int target_folder,
                                                         const std::string& target_name, const struct stat& target) {
  // Only the owner may open the copy, whatever the target's own mode allows.
  return create(folder, name, 0600, [&](const std::string& scratch_name) -> std::optional<ScratchJournal::Note> {
    if (journal == nullptr) return std::nullopt;
    return journal->note_copy(folder, scratch_name, target_folder, target_name, target);
  });
}

std::expected<ScratchFile, int> ScratchFile::create(int folder, std::string_view name, mode_t mode,
                                                    const NoteMaker& make_note) {
  // The longest result is 1 + 200 + 1 + 12 + 4 = 218 bytes. The cut counts bytes, so it may split
  // a UTF-8 character.
  const std::string stem = "." + std::string(name.substr(0, longest_name_kept)) + ".";
  for (int attempt = 0; attempt < creation_attempts; ++attempt) {
    std::string scratch_name = stem + random_part() + ".tmp";
    // Without a note the file is still created. If the open fails, this round's note is dropped
    // with it.
    auto note = make_note(scratch_name);
    const int fd = ::openat(folder, scratch_name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) return ScratchFile(folder, std::move(scratch_name), fd, std::move(note));
    // Read before the note goes, which may set it again.
    if (const int error = errno; error != EEXIST) return std::unexpected(error);
  }
  return std::unexpected(EEXIST);
}

std::expected<ScratchFile, int> ScratchFile::in_memory() {
  const int fd = ::memfd_create("brindlex-copy", MFD_CLOEXEC);
  if (fd < 0) return std::unexpected(errno);
  return ScratchFile(-1, std::string(), fd, std::nullopt);
}

}  // namespace brindlex
