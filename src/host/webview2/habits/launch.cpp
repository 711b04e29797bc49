#include "host/webview2/habits/launch.hpp"

#include <shellapi.h>

#include "base/io_error.hpp"
#include "base/wide_text.hpp"

namespace brindlex::windows {

std::expected<void, std::string> launch_address(HWND owner, const std::string& address) {
  const std::wstring wide = wide_from_utf8(address);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // Done when it returns, and no system dialog: the page gets the reason.
  info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.hwnd = owner;
  info.lpVerb = L"open";
  info.lpFile = wide.c_str();
  info.nShow = SW_SHOWNORMAL;
  // Its own return says whether it worked; GetLastError is read at once.
  if (!ShellExecuteExW(&info)) return std::unexpected(os_error_text(static_cast<int>(GetLastError())));
  return {};
}

}  // namespace brindlex::windows
