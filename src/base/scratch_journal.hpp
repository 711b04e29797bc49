#pragma once
// Where the writer notes the hidden files it is filling, so that those
// left behind by a run that was killed can be found and removed by the
// next one.
//
// Each note is a small file in the journal's folder, locked for as long
// as its hidden file may exist: a note nobody holds locked belongs to a
// run that has ended. Hidden files that hold new content are noted, and
// so are the copies put aside before a file is rewritten in place: a run
// killed in the middle of such a rewrite leaves a torn file, and the next
// one puts the copy back into it.

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>


namespace brindlex {

class ScratchJournal {
 public:
  // A noted hidden file; the note goes with it.
  class Note {
   public:
    Note(Note&& other) noexcept;
    Note(const Note&) = delete;
    Note& operator=(const Note&) = delete;
    Note& operator=(Note&&) = delete;
    ~Note();

    // Tells a later sweep what a noted copy is for: from now on the file
    // it was taken from is being rewritten, so the copy must be put back
    // (true); or the rewrite is whole, so the copy is only to be removed
    // (false). False when the note could not be changed.
    bool set_restoring(bool restoring);

   private:
    friend class ScratchJournal;
    // `lock` holds the note for as long as it is: locked on Linux, open
    // for this program alone on Windows (a handle).
    Note(std::filesystem::path path, std::intptr_t lock) : m_path(std::move(path)), m_lock(lock) {}

    std::filesystem::path m_path;
    std::intptr_t m_lock;  // -1 once moved from
  };

  explicit ScratchJournal(std::filesystem::path folder) : m_folder(std::move(folder)) {}

#if defined(_WIN32)
  // Notes that the file at the full path `path` is about to be created.
  // Nothing when the note cannot be made: the write goes on regardless.
  std::optional<Note> note(const std::wstring& path) const;

  // Which file a copy was taken from: its volume and index.
  struct FileIdentity {
    std::uint32_t volume;
    std::uint32_t index_high;
    std::uint32_t index_low;
  };
  // Notes that `copy` is about to be created to hold a copy of the file at
  // `target`. Until set_restoring(true) a sweep takes the copy for an
  // unfinished one and removes it.
  std::optional<Note> note_copy(const std::wstring& copy, const std::wstring& target,
                                const FileIdentity& identity) const;
#else
  // Notes that `name` in the open folder `folder` is about to be created.
  // Nothing when the note cannot be made: the write goes on regardless.
  std::optional<Note> note(int folder, const std::string& name) const;

  // Notes that `name` in the open folder `folder` is about to be created
  // to hold a copy of the file `target` (named `target_name` in the open
  // folder `target_folder`). Until set_restoring(true) a sweep takes the
  // copy for an unfinished one and removes it.
  std::optional<Note> note_copy(int folder, const std::string& name, int target_folder, const std::string& target_name,
                                const struct stat& target) const;
#endif

  // The journal's own folder, made if missing; where a copy goes when the
  // file's own folder takes no new file. Nothing when it cannot be made.
  std::optional<std::filesystem::path> own_folder() const;

  // Removes the hidden files of runs that have ended, where each is still
  // the writer's: in the folder noted (the same folder, not another one
  // at its path now), a regular file of this user, with a scratch name.
  // A copy noted as to be put back is first copied into its file, if
  // that is still the same file; one that cannot be put back yet (its
  // folder, or the file's, out of reach) is kept, with its note, for the
  // next sweep.
  // Returns how many hidden files were removed.
  std::size_t sweep() const;

 private:
  std::filesystem::path m_folder;
};

// ".<name>.<12 hex digits>.tmp", as the writer names its hidden files.
bool is_scratch_name(std::string_view name);

// The fields of a journal note, which are separated by NUL characters
// (no path holds one).
std::vector<std::string> note_fields(const std::string& text);

}  // namespace brindlex
