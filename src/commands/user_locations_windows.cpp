#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <vector>

#include "base/identity.hpp"
#include "base/wide_path.hpp"
#include "commands/user_locations.hpp"

namespace brindlex {
namespace {

// A folder the shell knows, where the user's profile has it (a redirected
// folder included), rather than from a variable that may be stale.
std::optional<std::string> known_folder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  const HRESULT result = ::SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path);
  std::optional<std::string> folder;
  if (SUCCEEDED(result) && path != nullptr && *path != L'\0') folder = utf8_name(path);
  ::CoTaskMemFree(path);
  return folder;
}

std::string under(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (!path.ends_with('\\')) path += '\\';
  path += name;
  return path;
}

}  // namespace

// The process's own environment block, which is UTF-16: the C runtime's
// narrow copy would be in the ANSI code page.
std::optional<std::string> environment_text(const char* name) {
  const auto wide_name = wide_path(name);
  if (!wide_name) return std::nullopt;
  const DWORD size = ::GetEnvironmentVariableW(wide_name->c_str(), nullptr, 0);
  if (size == 0) return std::nullopt;
  std::vector<wchar_t> value(size);
  const DWORD length = ::GetEnvironmentVariableW(wide_name->c_str(), value.data(), size);
  if (length >= size) return std::nullopt;  // changed in between
  return utf8_name(std::wstring_view(value.data(), length));
}

// %APPDATA%\brindlex-vellumory\config.json: the roaming folder, since a
// setting such as the server's address follows the user to every machine
// of the domain.
std::optional<std::string> server_config_path() {
  const auto roaming = known_folder(FOLDERID_RoamingAppData);
  if (!roaming) return std::nullopt;
  return under(under(*roaming, package_name), "config.json");
}

// %LOCALAPPDATA%\brindlex-vellumory: data of this machine (files in
// progress, the web engine's data) stays on it and out of a roaming
// profile.
std::optional<std::string> app_data_folder() {
  const auto local = known_folder(FOLDERID_LocalAppData);
  if (!local) return std::nullopt;
  return under(*local, package_name);
}

}  // namespace brindlex
