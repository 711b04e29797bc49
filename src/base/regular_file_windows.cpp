#include "base/regular_file_windows.hpp"

#include <cwctype>
#include <vector>

namespace brindlex {
namespace {

std::unexpected<int> last_error() { return std::unexpected(static_cast<int>(::GetLastError())); }

// The system turns a device's name (NUL, CON, COM1, in any folder on older
// systems) and a path written for the device space ("\\.\…") into a
// "\\.\" path; "\\?\" is a plain file path only before a drive or "UNC\".
bool names_a_device(const std::wstring& path) {
  const DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return false;  // the open below reports why
  std::vector<wchar_t> full(size);
  if (::GetFullPathNameW(path.c_str(), size, full.data(), nullptr) == 0) return false;
  const std::wstring_view text(full.data());
  if (text.starts_with(L"\\\\.\\")) return true;
  if (!text.starts_with(L"\\\\?\\")) return false;
  const std::wstring_view rest = text.substr(4);
  const bool drive = rest.size() >= 2 && std::iswalpha(rest[0]) != 0 && rest[1] == L':';
  return !drive && !rest.starts_with(L"UNC\\");
}

int kind_error(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? folder_error : 0; }

}  // namespace

bool contains_nul(std::string_view path) { return path.find('\0') != std::string_view::npos; }

std::expected<OpenFile, int> open_regular_file(const std::wstring& path, DWORD access) {
  if (names_a_device(path)) return std::unexpected(not_a_regular_file_error);
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return last_error();
  if (const int kind = kind_error(attributes); kind != 0) return std::unexpected(kind);

  UniqueHandle handle(::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!handle) return last_error();
  if (::GetFileType(handle.get()) != FILE_TYPE_DISK) return std::unexpected(not_a_regular_file_error);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle.get(), &info)) return last_error();
  if (const int kind = kind_error(info.dwFileAttributes); kind != 0) return std::unexpected(kind);
  return OpenFile{std::move(handle), info};
}

}  // namespace brindlex
