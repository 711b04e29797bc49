#pragma once
// A file of the writer's own: hidden beside the file it serves, or in
// memory where that folder takes no new file. Removed when dropped unless
// kept.

#include <sys/types.h>

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/scratch_journal.hpp"
#include "base/unique_fd.hpp"

namespace brindlex {

class ScratchFile {
 public:
  // A new ".<name>.<random>.tmp" in `folder`, open for reading and
  // writing, created with `mode` (less the umask) and never over an
  // existing file. Fails with the error code. With a `journal`, the file
  // is noted there before it exists, for as long as it keeps its name.
  static std::expected<ScratchFile, int> beside(int folder, std::string_view name, mode_t mode,
                                                const ScratchJournal* journal = nullptr);
  // As beside(), for a copy of the file `target` (named `target_name` in
  // the open folder `target_folder`) put aside before it is rewritten: the
  // note lets the next run put the copy back if this one is killed.
  static std::expected<ScratchFile, int> copy_beside(int folder, std::string_view name, const ScratchJournal* journal,
                                                     int target_folder, const std::string& target_name,
                                                     const struct stat& target);
  // A file with no name, held in memory.
  static std::expected<ScratchFile, int> in_memory();

  ScratchFile(ScratchFile&& other) noexcept;
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  ScratchFile& operator=(ScratchFile&&) = delete;
  ~ScratchFile();

  int fd() const noexcept { return m_fd.get(); }
  // The journal's note, if the file has one.
  ScratchJournal::Note* note() noexcept { return m_note ? &*m_note : nullptr; }
  // Empty for a file in memory.
  const std::string& name() const noexcept { return m_name; }
  // Hands the descriptor over, to be closed by hand with its result seen.
  int release_fd() noexcept { return m_fd.release(); }
  // The name is no longer removed: it now names the real file, or holds
  // the only copy left of one.
  // The note goes now; the file stays in the writer's hands.
  void forget_note() noexcept { m_note.reset(); }
  void keep() noexcept {
    m_name.clear();
    m_note.reset();
  }

 private:
  ScratchFile(int folder, std::string name, int fd, std::optional<ScratchJournal::Note> note) noexcept;
  using NoteMaker = std::function<std::optional<ScratchJournal::Note>(const std::string& name)>;
  static std::expected<ScratchFile, int> create(int folder, std::string_view name, mode_t mode,
                                                const NoteMaker& make_note);

  int m_folder;
  // Outlives the name's removal: destroyed after the destructor's body.
  std::optional<ScratchJournal::Note> m_note;
  std::string m_name;
  UniqueFd m_fd;
};

}  // namespace brindlex
