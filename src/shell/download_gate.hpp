#pragma once
// Whether a download may ask the user where to save it. One save dialog
// at a time: a page cannot bury the window under dialogs, and a stranger
// (a frame of another origin, or the page of another site) may ask only
// on the user's own click in its document.

#include <cstddef>

namespace brindlex {

struct DownloadStart {
  bool from_application = false;  // the document that started it is the application's, or a built-in page
  bool on_users_click = false;    // the user's latest input stands for that very document
  std::size_t asking = 0;         // save dialogs shown or waiting their turn
};

enum class DownloadTurn {
  ask_now,  // show the save dialog
  wait,     // after the dialogs before it
  refuse,   // cancelled: nothing asked, nothing written
};

// Downloads that may wait their turn at once, beyond the one being asked.
inline constexpr std::size_t waiting_downloads_limit = 3;

DownloadTurn download_turn(const DownloadStart& start);

}  // namespace brindlex
