#include "host/webview2/startup/program_folder.hpp"

#include <windows.h>

#include <string>

namespace brindlex::windows {

std::filesystem::path program_folder() {
  // GetModuleFileNameW truncates silently when the buffer is short, so grow
  // it until the whole path fits (long paths exceed MAX_PATH).
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) {
      buffer.resize(length);
      return std::filesystem::path(buffer).parent_path();
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace brindlex::windows
