#include <windows.h>

#include <algorithm>
#include <functional>
#include <array>
#include <cstddef>
#include <new>
#include <optional>
#include <vector>

#include "base/file_writer.hpp"
#include "base/hex_text.hpp"
#include "base/random_bytes.hpp"
#include "base/regular_file_windows.hpp"
#include "base/scratch_journal.hpp"
#include "base/unique_handle.hpp"
#include "base/user_only_security_windows.hpp"
#include "base/wide_path.hpp"

namespace brindlex {
namespace {

std::unexpected<std::string> last_failure() { return os_failure(static_cast<int>(::GetLastError())); }

// Room for the dot, the random part and ".tmp" within a 255-character name.
constexpr std::size_t longest_name_kept = 200;
constexpr int creation_attempts = 100;

struct Place {
  std::wstring folder;  // with its final separator; empty for a bare name
  std::wstring name;    // empty when the path ends in a separator
};

Place split_place(const std::wstring& path) {
  const auto separator = path.find_last_of(L"\\/");
  if (separator == std::wstring::npos) return {L"", path};
  return {path.substr(0, separator + 1), path.substr(separator + 1)};
}

// ".<name>.<12 hex digits>.tmp" beside the file, as on Linux.
std::wstring scratch_path(const Place& place) {
  std::array<std::byte, 6> bytes{};
  fill_random_bytes(bytes);
  const std::string random = hex_text(bytes);
  return place.folder + L"." + place.name.substr(0, longest_name_kept) + L"." +
         std::wstring(random.begin(), random.end()) + L".tmp";
}

// A file of the writer's own beside the target, removed when dropped
// unless kept.
class Scratch {
 public:
  // What notes the file in the journal before it exists, if anything.
  using NoteMaker = std::function<std::optional<ScratchJournal::Note>(const std::wstring& path)>;

  // Created new, never over an existing file, in the target's folder.
  // Without `security` it takes the access control list a new file there
  // would take, the one a new file keeps.
  static std::expected<Scratch, int> beside(const Place& place, UserOnlySecurity* security = nullptr,
                                            const NoteMaker& make_note = {}) {
    SECURITY_ATTRIBUTES* attributes = security != nullptr ? security->attributes() : nullptr;
    for (int attempt = 0; attempt < creation_attempts; ++attempt) {
      std::wstring path = scratch_path(place);
      auto note = make_note ? make_note(path) : std::nullopt;
      const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, attributes, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
      if (handle != INVALID_HANDLE_VALUE) return Scratch(std::move(path), handle, std::move(note));
      if (const DWORD error = ::GetLastError(); error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
        return std::unexpected(static_cast<int>(error));
      }
    }
    return std::unexpected(static_cast<int>(ERROR_FILE_EXISTS));
  }

  Scratch(Scratch&& other) noexcept
      : m_note(std::exchange(other.m_note, std::nullopt)),
        m_path(std::exchange(other.m_path, {})),
        m_handle(std::move(other.m_handle)) {}
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  Scratch& operator=(Scratch&&) = delete;
  ~Scratch() {
    // Closed first: a file still open cannot be removed at once.
    if (m_handle) ::CloseHandle(m_handle.release());
    if (!m_path.empty()) ::DeleteFileW(m_path.c_str());
  }

  HANDLE handle() const noexcept { return m_handle.get(); }
  HANDLE release_handle() noexcept { return m_handle.release(); }
  const std::wstring& path() const noexcept { return m_path; }
  // The journal's note, if the file has one.
  ScratchJournal::Note* note() noexcept { return m_note ? &*m_note : nullptr; }
  // The note goes now; the file stays in the writer's hands.
  void forget_note() noexcept { m_note.reset(); }
  // The name now names the real file, or holds the only copy left of one.
  void keep() noexcept {
    m_path.clear();
    m_note.reset();
  }

 private:
  Scratch(std::wstring path, HANDLE handle, std::optional<ScratchJournal::Note> note) noexcept
      : m_note(std::move(note)), m_path(std::move(path)), m_handle(handle) {}

  // Outlives the file's removal: destroyed after the destructor's body.
  std::optional<ScratchJournal::Note> m_note;
  std::wstring m_path;
  UniqueHandle m_handle;
};

// Reserves the new length, so that a full disk or a quota shows before
// any byte is written; where the file system cannot, it is written to all
// the same.
IoResult<void> reserve_length(HANDLE file, std::size_t length) {
  if (length == 0) return {};
  FILE_ALLOCATION_INFO allocation{};
  allocation.AllocationSize.QuadPart = static_cast<LONGLONG>(length);
  if (::SetFileInformationByHandle(file, FileAllocationInfo, &allocation, sizeof allocation)) return {};
  const DWORD error = ::GetLastError();
  if (error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_PARAMETER || error == ERROR_INVALID_FUNCTION ||
      error == ERROR_CALL_NOT_IMPLEMENTED) {
    return {};
  }
  return os_failure(static_cast<int>(error));
}

IoResult<void> write_all(HANDLE file, std::string_view content, const WriteCalls& calls) {
  while (!content.empty()) {
    const auto size = static_cast<std::uint32_t>(std::min<std::size_t>(content.size(), std::size_t{1} << 30));
    std::uint32_t put = 0;
    if (!calls.write(file, content.data(), size, &put)) return last_failure();
    if (put == 0) return fixed_failure(short_write_text);
    content.remove_prefix(put);
  }
  return {};
}

// The scratch file holding `content`, flushed to disk and closed.
IoResult<Scratch> filled_scratch(const Place& place, std::string_view content, const WriteCalls& calls,
                                 UserOnlySecurity* security = nullptr) {
  const ScratchJournal* journal = calls.journal;
  auto scratch = Scratch::beside(place, security, [journal](const std::wstring& path) -> std::optional<ScratchJournal::Note> {
    if (journal == nullptr) return std::nullopt;
    return journal->note(path);
  });
  if (!scratch) return os_failure(scratch.error());
  if (auto reserved = reserve_length(scratch->handle(), content.size()); !reserved) {
    return std::unexpected(std::move(reserved.error()));
  }
  if (auto written = write_all(scratch->handle(), content, calls); !written) {
    return std::unexpected(std::move(written.error()));
  }
  if (!calls.flush(scratch->handle())) return last_failure();
  if (!calls.close(scratch->release_handle())) return last_failure();
  return std::move(*scratch);
}

// Where a path leads once its links are followed: a replacement takes the
// place of the final file, so that a link stays a link.
std::wstring final_path(HANDLE file, const std::wstring& path) {
  const DWORD size = ::GetFinalPathNameByHandleW(file, nullptr, 0, FILE_NAME_NORMALIZED);
  if (size == 0) return path;
  std::vector<wchar_t> final(size);
  const DWORD length = ::GetFinalPathNameByHandleW(file, final.data(), size, FILE_NAME_NORMALIZED);
  if (length == 0 || length >= size) return path;
  return std::wstring(final.data(), length);
}

// The attributes a user sets on a file (hidden, system, archive, left out
// of the index), given to the new content before it takes the old one's
// place. ReplaceFileW carries them itself on Windows; Wine's does not, and
// setting them first costs nothing where it does.
IoResult<void> carry_attributes(DWORD old_attributes, const std::wstring& scratch) {
  constexpr DWORD carried =
      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  const DWORD attributes = old_attributes & carried;
  if (!::SetFileAttributesW(scratch.c_str(), attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL)) {
    return last_failure();
  }
  return {};
}

IoResult<void> create_file(const std::wstring& path, std::string_view content, const WriteCalls& calls) {
  const Place place = split_place(path);
  if (place.name.empty()) return os_failure(folder_error);  // a name ending in a separator names a folder
  auto scratch = filled_scratch(place, content, calls);
  if (!scratch) return std::unexpected(std::move(scratch.error()));
  // Without MOVEFILE_REPLACE_EXISTING, a file that another program created
  // under the name meanwhile stays as it is and the write fails.
  if (!calls.move_to_free_name(scratch->path().c_str(), path.c_str())) {
    const DWORD error = ::GetLastError();
    // The move is made, and only its flush failed: the new content has
    // its name, and the write is done.
    if (::GetFileAttributesW(scratch->path().c_str()) == INVALID_FILE_ATTRIBUTES &&
        ::GetLastError() == ERROR_FILE_NOT_FOUND && ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
      scratch->keep();
      return {};
    }
    return os_failure(static_cast<int>(error));
  }
  scratch->keep();
  return {};
}

// --- rewriting in place ----------------------------------------------------

IoResult<void> move_to_start(HANDLE file) {
  LARGE_INTEGER start{};
  if (!::SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return last_failure();
  return {};
}

// Copies everything `from` holds over the start of `to`, which is cut
// after it.
IoResult<void> copy_content(HANDLE from, HANDLE to, const WriteCalls& calls) {
  if (auto at = move_to_start(from); !at) return at;
  if (auto at = move_to_start(to); !at) return at;
  std::vector<char> buffer;
  try {
    buffer.resize(std::size_t{1} << 20);
  } catch (const std::bad_alloc&) {
    return fixed_failure(out_of_memory_text);
  }
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(from, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) return last_failure();
    if (got == 0) break;
    if (auto written = write_all(to, std::string_view(buffer.data(), got), calls); !written) return written;
  }
  if (!::SetEndOfFile(to)) return last_failure();
  return {};
}

IoResult<void> rewrite(HANDLE file, std::string_view content, const WriteCalls& calls) {
  if (auto at = move_to_start(file); !at) return at;
  if (auto reserved = reserve_length(file, content.size()); !reserved) return reserved;
  if (auto written = write_all(file, content, calls); !written) return written;
  if (!::SetEndOfFile(file)) return last_failure();
  if (!calls.flush(file)) return last_failure();
  return {};
}

// A file with other names (hard links) is rewritten where it is: a
// replacement would give this name new content and leave the others the
// old. Its content is first put aside in a flushed copy beside it, which
// is put back if the rewrite fails and stays, as the only copy left, if
// even that fails.
IoResult<void> rewrite_in_place(const OpenFile& file, const std::wstring& target, std::string_view content,
                                const WriteCalls& calls) {
  // The old content, put aside, is the user's alone.
  auto security = UserOnlySecurity::for_current_user();
  if (!security) return os_failure(security.error());
  const ScratchJournal::FileIdentity identity{file.info.dwVolumeSerialNumber, file.info.nFileIndexHigh,
                                              file.info.nFileIndexLow};
  const ScratchJournal* journal = calls.journal;
  auto copy = Scratch::beside(split_place(target), security->get(),
                              [&](const std::wstring& path) -> std::optional<ScratchJournal::Note> {
                                if (journal == nullptr) return std::nullopt;
                                return journal->note_copy(path, target, identity);
                              });
  if (!copy) return os_failure(copy.error());
  if (auto copied = copy_content(file.handle.get(), copy->handle(), calls); !copied) return copied;
  if (!calls.flush(copy->handle())) return last_failure();
  // From here a run killed leaves a torn file: its note tells the next
  // run to put the copy back. A note that cannot say so goes, leaving the
  // copy to the user rather than to a sweep that would remove it.
  if (ScratchJournal::Note* note = copy->note(); note != nullptr && !note->set_restoring(true)) copy->forget_note();

  auto rewritten = rewrite(file.handle.get(), content, calls);
  if (!rewritten) {
    auto put_back = copy_content(copy->handle(), file.handle.get(), calls);
    if (!put_back || !calls.flush(file.handle.get())) {
      // The copy is the only one left, and stays, out of any sweep's reach.
      copy->keep();
      return rewritten;
    }
  }
  // The file is whole, new or old: the copy is only to be removed.
  if (ScratchJournal::Note* note = copy->note(); note != nullptr) note->set_restoring(false);
  return rewritten;
}

// --- replacing -------------------------------------------------------------

// Whether `path` names the file `opened` was (same volume, same index).
// A file that cannot be looked at is taken for it: nothing is put back
// over the new content on a guess.
bool same_file(const std::wstring& path, const BY_HANDLE_FILE_INFORMATION& opened) {
  const UniqueHandle there(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                         nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!there || !::GetFileInformationByHandle(there.get(), &info)) return true;
  return info.dwVolumeSerialNumber == opened.dwVolumeSerialNumber && info.nFileIndexHigh == opened.nFileIndexHigh &&
         info.nFileIndexLow == opened.nFileIndexLow;
}

IoResult<void> replace_file(OpenFile file, const std::wstring& path, std::string_view content,
                            const WriteCalls& calls) {
  const std::wstring target = final_path(file.handle.get(), path);
  if (file.info.nNumberOfLinks > 1) return rewrite_in_place(file, target, content, calls);
  // Closed before the replacement, which must be able to move it.
  ::CloseHandle(file.handle.release());
  const Place place = split_place(target);
  // The new content is the user's alone until it takes the old file's
  // place, and with it the old file's access control list.
  auto security = UserOnlySecurity::for_current_user();
  if (!security) return os_failure(security.error());
  auto scratch = filled_scratch(place, content, calls, security->get());
  if (!scratch) return std::unexpected(std::move(scratch.error()));
  if (auto carried = carry_attributes(file.info.dwFileAttributes, scratch->path()); !carried) {
    return std::unexpected(std::move(carried.error()));
  }

  // ReplaceFileW keeps the old file's attributes, access control list,
  // creation time and other streams on the new content. With a backup
  // name, a failure at any point leaves the old file findable: under its
  // own name, or under the backup name, from which it is put back.
  const std::wstring backup = scratch_path(place);
  // A file another program (a sync client, an editor) put in the name
  // while the new content was written is not overwritten. ReplaceFileW
  // takes whatever the name holds, so the name is checked just before,
  // which narrows the window to that of the call itself.
  if (!same_file(target, file.info)) return fixed_failure(replaced_meanwhile_text);
  if (!calls.replace(target.c_str(), scratch->path().c_str(), backup.c_str())) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
      ::MoveFileExW(backup.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
    }
    return os_failure(static_cast<int>(error));
  }
  scratch->keep();
  // The new content has the name: the write is done, whether or not the
  // backup can be removed.
  ::DeleteFileW(backup.c_str());
  return {};
}

}  // namespace

IoResult<void> write_whole_file(const std::string& path, std::string_view content, const WriteCalls& calls) {
  if (contains_nul(path)) return fixed_failure(nul_in_path_text);
  const auto wide = wide_path(path);
  if (!wide) return os_failure(wide.error());
  if (wide->empty()) return os_failure(ERROR_PATH_NOT_FOUND);
  // Opening for writing asks the system whether this file may be written
  // (a read-only file may not), and refuses a device or a folder.
  auto file = open_regular_file(*wide, GENERIC_READ | GENERIC_WRITE);
  if (file) return replace_file(std::move(*file), *wide, content, calls);
  if (file.error() != ERROR_FILE_NOT_FOUND) return os_failure(file.error());
  return create_file(*wide, content, calls);
}

}  // namespace brindlex
