#include "shell/download_gate.hpp"

namespace brindlex {

DownloadTurn download_turn(const DownloadStart& start) {
  if (!start.from_application && !start.on_users_click) return DownloadTurn::refuse;
  if (start.asking == 0) return DownloadTurn::ask_now;
  // Another while a dialog is open: only the application's, on a click,
  // and a few at most.
  if (start.from_application && start.on_users_click && start.asking <= waiting_downloads_limit) {
    return DownloadTurn::wait;
  }
  return DownloadTurn::refuse;
}

}  // namespace brindlex
