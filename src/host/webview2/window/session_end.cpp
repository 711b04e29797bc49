#include "host/webview2/window/session_end.hpp"

#include <windows.h>

#include <algorithm>
#include <optional>

namespace brindlex::windows {

bool drain_before_session_end(const SerialWorkQueue& files, std::chrono::milliseconds bound) {
  const auto until = std::chrono::steady_clock::now() + bound;
  std::optional<int> quit;
  bool drained = true;
  while (files.busy()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      drained = false;
      break;
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<long long>(left.count(), 50)),
                              QS_ALLINPUT);
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        quit = static_cast<int>(message.wParam);
        continue;
      }
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  // The quit is for the loop that follows; it is given back to it.
  if (quit) PostQuitMessage(*quit);
  return drained;
}

}  // namespace brindlex::windows
