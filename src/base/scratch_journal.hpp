#pragma once
// Where the writer notes the hidden files it is filling, so that those
// left behind by a run that was killed can be found and removed by the
// next one.
//
// Each note is a small file in the journal's folder, locked for as long
// as its hidden file may exist: a note nobody holds locked belongs to a
// run that has ended. Only hidden files that hold new content are noted;
// a copy of a file's old content put aside may be the only one left, and
// is never removed by anyone but the write that made it.

#include <filesystem>
#include <optional>
#include <string>

#include "base/unique_fd.hpp"

namespace brindlex {

class ScratchJournal {
 public:
  // A noted hidden file; the note goes with it.
  class Note {
   public:
    Note(Note&& other) noexcept = default;
    Note(const Note&) = delete;
    Note& operator=(const Note&) = delete;
    Note& operator=(Note&&) = delete;
    ~Note();

   private:
    friend class ScratchJournal;
    Note(std::filesystem::path path, UniqueFd lock) : m_path(std::move(path)), m_lock(std::move(lock)) {}

    std::filesystem::path m_path;
    UniqueFd m_lock;
  };

  explicit ScratchJournal(std::filesystem::path folder) : m_folder(std::move(folder)) {}

  // Notes that `name` in the open folder `folder` is about to be created.
  // Nothing when the note cannot be made: the write goes on regardless.
  std::optional<Note> note(int folder, const std::string& name) const;

  // Removes the hidden files of runs that have ended, where each is still
  // the writer's: in the folder noted (the same folder, not another one
  // at its path now), a regular file of this user, with a scratch name.
  // Returns how many were removed.
  std::size_t sweep() const;

 private:
  std::filesystem::path m_folder;
};

// ".<name>.<12 hex digits>.tmp", as the writer names its hidden files.
bool is_scratch_name(std::string_view name);

}  // namespace brindlex
