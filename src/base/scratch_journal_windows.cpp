#include <windows.h>

#include <array>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "base/hex_text.hpp"
#include "base/random_bytes.hpp"
#include "base/scratch_journal.hpp"
#include "base/unique_handle.hpp"
#include "base/wide_text.hpp"

namespace brindlex {
namespace {

// A note is a small file in the journal's folder, held open by its run for
// this run alone: a note that can be opened belongs to a run that ended.
constexpr std::wstring_view note_suffix = L".note";
// "new\0<path>", or "copy <state> <volume> <index high> <index low>\0<copy
// path>\0<target path>", in UTF-8.
constexpr std::string_view new_mark = "new";
constexpr std::string_view copy_mark = "copy ";
constexpr std::size_t state_offset = copy_mark.size();
constexpr char filling_state = 'F';
constexpr char restoring_state = 'R';
constexpr char done_state = 'D';
constexpr DWORD longest_note = 1 << 16;

std::wstring random_name() {
  std::array<std::byte, 8> bytes{};
  fill_random_bytes(bytes);
  const std::string text = hex_text(bytes);
  return std::wstring(text.begin(), text.end());
}

std::optional<std::pair<std::filesystem::path, UniqueHandle>> make_note(const std::filesystem::path& journal,
                                                                         const std::string& text) {
  std::error_code error;
  std::filesystem::create_directories(journal, error);
  if (error) return std::nullopt;
  const std::filesystem::path path = journal / (random_name() + std::wstring(note_suffix));
  // Shared with nobody: a sweep cannot open it while this run holds it.
  UniqueHandle note(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!note) return std::nullopt;
  DWORD written = 0;
  if (!::WriteFile(note.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
      written != text.size()) {
    ::CloseHandle(note.release());
    ::DeleteFileW(path.c_str());
    return std::nullopt;
  }
  return std::pair{path, std::move(note)};
}

struct NoteContent {
  char state = 0;  // 0 for a file of new content
  ScratchJournal::FileIdentity target_identity{};
  std::wstring path;
  std::wstring target{};
};

std::optional<NoteContent> read_note(HANDLE note) {
  std::string text(longest_note, '\0');
  DWORD got = 0;
  if (!::ReadFile(note, text.data(), longest_note, &got, nullptr) || got == 0) return std::nullopt;
  text.resize(got);
  const auto parts = note_fields(text);
  if (parts.size() == 2 && parts[0] == new_mark) return NoteContent{0, {}, wide_from_utf8(parts[1])};
  if (parts.size() != 3 || !parts[0].starts_with(copy_mark) || parts[0].size() <= state_offset) return std::nullopt;
  unsigned long volume = 0;
  unsigned long high = 0;
  unsigned long low = 0;
  if (std::sscanf(parts[0].c_str() + state_offset + 1, "%lu %lu %lu", &volume, &high, &low) != 3) {
    return std::nullopt;
  }
  return NoteContent{parts[0][state_offset],
                     {static_cast<std::uint32_t>(volume), static_cast<std::uint32_t>(high),
                      static_cast<std::uint32_t>(low)},
                     wide_from_utf8(parts[1]), wide_from_utf8(parts[2])};
}

// The noted file, if it is still what the writer left there: a plain file
// (no folder, no link) with a scratch name.
bool is_writers_file(const std::wstring& path) {
  const std::filesystem::path name = std::filesystem::path(path).filename();
  if (!is_scratch_name(name.string())) return false;
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

bool copy_into(HANDLE from, HANDLE to) {
  std::vector<char> buffer(std::size_t{1} << 16);
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(from, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) return false;
    if (got == 0) break;
    DWORD put = 0;
    if (!::WriteFile(to, buffer.data(), got, &put, nullptr) || put != got) return false;
  }
  return ::SetEndOfFile(to) && ::FlushFileBuffers(to);
}

// Puts a copy's content back into the file it was taken from, if that is
// still the same file. False when that cannot be known yet.
bool put_copy_back(const NoteContent& note) {
  const UniqueHandle target(::CreateFileW(note.target.c_str(), GENERIC_READ | GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!target) {
    // Gone for good, or out of reach for now (a share not connected).
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(target.get(), &info)) return false;
  if (info.dwVolumeSerialNumber != note.target_identity.volume ||
      info.nFileIndexHigh != note.target_identity.index_high || info.nFileIndexLow != note.target_identity.index_low) {
    return true;  // no longer the file the copy was taken from
  }
  const UniqueHandle copy(::CreateFileW(note.path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
  return copy && copy_into(copy.get(), target.get());
}

// Settles a dead run's hidden file; false when its note must stay for a
// later sweep. `removed` counts the hidden file removed.
bool settle(const NoteContent& note, std::size_t& removed) {
  if (!is_writers_file(note.path)) {
    // A copy still to be put back waits for its folder to come back.
    return note.state != restoring_state || ::GetFileAttributesW(note.path.c_str()) != INVALID_FILE_ATTRIBUTES ||
           ::GetLastError() == ERROR_FILE_NOT_FOUND;
  }
  if (note.state == restoring_state && !put_copy_back(note)) return false;
  if (::DeleteFileW(note.path.c_str())) ++removed;
  return true;
}

}  // namespace

ScratchJournal::Note::Note(Note&& other) noexcept
    : m_path(std::move(other.m_path)), m_lock(std::exchange(other.m_lock, -1)) {}

ScratchJournal::Note::~Note() {
  if (m_lock < 0) return;
  ::CloseHandle(reinterpret_cast<HANDLE>(m_lock));
  ::DeleteFileW(m_path.c_str());
}

bool ScratchJournal::Note::set_restoring(bool restoring) {
  const char state = restoring ? restoring_state : done_state;
  const auto note = reinterpret_cast<HANDLE>(m_lock);
  LARGE_INTEGER at{};
  at.QuadPart = static_cast<LONGLONG>(state_offset);
  DWORD written = 0;
  // On disk before the file is touched: a crash right after must find it.
  return ::SetFilePointerEx(note, at, nullptr, FILE_BEGIN) && ::WriteFile(note, &state, 1, &written, nullptr) &&
         written == 1 && ::FlushFileBuffers(note);
}

std::optional<ScratchJournal::Note> ScratchJournal::note(const std::wstring& path) const {
  std::string text(new_mark);
  text += '\0';
  text += utf8_from_wide(path);
  auto made = make_note(m_folder, text);
  if (!made) return std::nullopt;
  return Note(std::move(made->first), reinterpret_cast<std::intptr_t>(made->second.release()));
}

std::optional<ScratchJournal::Note> ScratchJournal::note_copy(const std::wstring& copy, const std::wstring& target,
                                                              const FileIdentity& identity) const {
  std::string text(copy_mark);
  text += filling_state;
  for (const std::uint32_t number : {identity.volume, identity.index_high, identity.index_low}) {
    text += ' ';
    text += std::to_string(number);
  }
  text += '\0';
  text += utf8_from_wide(copy);
  text += '\0';
  text += utf8_from_wide(target);
  auto made = make_note(m_folder, text);
  if (!made) return std::nullopt;
  return Note(std::move(made->first), reinterpret_cast<std::intptr_t>(made->second.release()));
}

std::size_t ScratchJournal::sweep() const {
  std::size_t removed = 0;
  WIN32_FIND_DATAW found{};
  const std::wstring pattern = (m_folder / (L"*" + std::wstring(note_suffix))).wstring();
  const HANDLE listing = ::FindFirstFileW(pattern.c_str(), &found);
  if (listing == INVALID_HANDLE_VALUE) return 0;
  do {
    const std::filesystem::path path = m_folder / found.cFileName;
    bool keep = false;
    {
      // Fails while a run still going holds it.
      const UniqueHandle note(
          ::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
      if (!note) continue;
      if (const auto content = read_note(note.get())) keep = !settle(*content, removed);
    }
    if (!keep) ::DeleteFileW(path.c_str());
  } while (::FindNextFileW(listing, &found));
  ::FindClose(listing);
  return removed;
}

}  // namespace brindlex
