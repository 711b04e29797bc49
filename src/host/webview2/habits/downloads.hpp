#pragma once
// Downloads through the save dialog. The engine suggests a name; the
// user picks where it goes, or cancels the download. The engine writes
// to a partial file of its own and gives it its name only once complete,
// so a broken download never leaves half a file, nor harms the one it
// would replace. When one breaks off, the window says so in French.
// (The engine's own download panel stays hidden.)

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/file_dialog.hpp"
#include "host/webview2/com/event_subscription.hpp"
#include "host/webview2/com/webview2_sdk.hpp"
#include "shell/download_texts.hpp"

namespace brindlex::windows {

// Tells the user something about a download, on a later turn of the loop.
using DownloadNotice = std::function<void(std::string text)>;

// What broke a download off, in the terms of the French texts; nothing
// when the user cancelled it (nothing to tell).
std::optional<DownloadProblem> download_problem_of(COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON reason);

// The view's downloads, for as long as it lives.
class Downloads {
 public:
  Downloads(FileDialogs& dialogs, DownloadNotice notice) : m_dialogs(dialogs), m_notice(std::move(notice)) {}
  Downloads(const Downloads&) = delete;
  Downloads& operator=(const Downloads&) = delete;

  void watch(ICoreWebView2* view);

  // Handles one download the engine is about to start: holds it
  // (deferral) while the save dialog is open, then gives it the chosen
  // path, or cancels it when the dialog gives none. The engine's own
  // download panel stays hidden: the notice says how it ended.
  HRESULT ask_where_to_save(ICoreWebView2DownloadStartingEventArgs* args);
  // How many downloads have begun so far.
  std::size_t started() const { return m_started; }

 private:
  struct Running {
    std::string name;
    EventSubscription state_changes;
    bool ended = false;
  };
  void follow(ICoreWebView2DownloadOperation* operation, std::string name);

  FileDialogs& m_dialogs;
  DownloadNotice m_notice;
  // Ended downloads are let go when the next one starts: not from their
  // own handler, which is still running then.
  std::vector<std::unique_ptr<Running>> m_running;
  EventSubscription m_starting;
  std::size_t m_started = 0;
};

}  // namespace brindlex::windows
