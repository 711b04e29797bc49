// Folders on Windows through FindFirstFileExW and handles. MinGW's
// std::filesystem is not used: its Windows side has no symbolic links at
// all (creating one is "Function not implemented", and the status of one
// is not found), where the listing must follow links and junctions to
// judge what they lead to.
#include <windows.h>

#include <algorithm>
#include <optional>

#include "base/unique_handle.hpp"
#include "base/wide_path.hpp"
#include "commands/folders.hpp"

namespace brindlex {
namespace {

struct FindCloser {
  HANDLE handle;
  ~FindCloser() { ::FindClose(handle); }
};

bool is_dot_or_dotdot(const wchar_t* name) {
  return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

// What `path` leads to, links and junctions followed; nothing when it
// cannot be examined.
std::optional<BY_HANDLE_FILE_INFORMATION> followed_information(const std::wstring& path, DWORD& file_type) {
  // No access asked, and the flag that lets a folder be opened: enough to
  // read its information, never enough to disturb a device.
  UniqueHandle handle(::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle.get(), &info)) return std::nullopt;
  file_type = ::GetFileType(handle.get());
  return info;
}

// A listed entry's own attributes settle plain files and folders; a link
// or a junction is judged by what it leads to.
bool names_regular_file(const std::wstring& folder, const WIN32_FIND_DATAW& entry) {
  if ((entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  }
  DWORD file_type = FILE_TYPE_UNKNOWN;
  const auto info = followed_information(folder + L"\\" + entry.cFileName, file_type);
  return info && file_type == FILE_TYPE_DISK && (info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

IoResult<std::vector<std::string>> list_files_with_suffix(const std::string& path, std::string_view suffix) {
  if (path.find('\0') != std::string::npos) return fixed_failure(nul_in_path_text);
  const auto folder = wide_path(path);
  if (!folder) return os_failure(folder.error());
  // An empty path would list the current drive's root once "\*" is added.
  if (folder->empty()) return os_failure(ERROR_PATH_NOT_FOUND);
  DWORD file_type = FILE_TYPE_UNKNOWN;
  const auto info = followed_information(*folder, file_type);
  if (!info) return os_failure(static_cast<int>(::GetLastError()));
  if ((info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return os_failure(ERROR_DIRECTORY);

  std::vector<std::string> names;
  WIN32_FIND_DATAW entry{};
  const HANDLE find = ::FindFirstFileExW((*folder + L"\\*").c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch,
                                         nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return names;  // no entry at all, as in a drive's empty root
    return os_failure(static_cast<int>(error));
  }
  const FindCloser closer{find};
  // An error while the system delivers entries ends the listing with what
  // was gathered, as on Linux.
  do {
    if (is_dot_or_dotdot(entry.cFileName)) continue;
    std::string name = utf8_name(entry.cFileName);
    // Testing the suffix first skips opening every link that cannot match.
    if (!name.ends_with(suffix)) continue;
    if (!names_regular_file(*folder, entry)) continue;
    names.push_back(std::move(name));
  } while (::FindNextFileW(find, &entry));
  std::ranges::sort(names);  // std::string compares bytes as unsigned
  return names;
}

bool is_directory(const std::string& path) {
  if (path.find('\0') != std::string::npos) return false;
  const auto wide = wide_path(path);
  if (!wide || wide->empty()) return false;
  DWORD file_type = FILE_TYPE_UNKNOWN;
  const auto info = followed_information(*wide, file_type);
  return info && (info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace brindlex
