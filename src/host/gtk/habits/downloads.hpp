#pragma once
// Every download (a server attachment, a blob: or data: link) asks where
// to save it with the desktop's save dialog, overwrite confirmation on,
// one dialog at a time; a page that starts many at once, or a stranger
// that starts one without the user's click, is refused
// (shell/download_gate.hpp).
// The data goes to a hidden file beside the chosen one and replaces it
// only once complete; cancel writes and deletes nothing.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <deque>
#include <filesystem>
#include <map>
#include <memory>

#include "host/gtk/gobject_ptr.hpp"
#include "host/gtk/habits/download_panel.hpp"

namespace brindlex::host {

class Downloads {
 public:
  Downloads(WebKitWebContext* context, GtkWindow* window, GtkOverlay* overlay);
  Downloads(const Downloads&) = delete;
  Downloads& operator=(const Downloads&) = delete;
  // Downloads still running end here, and leave no partial file behind.
  ~Downloads();

 private:
  struct Transfer;
  static void on_started(WebKitWebContext*, WebKitDownload* download, gpointer self);

  void decide_destination(Transfer& transfer, const char* suggested_name);
  void ask_destination(Transfer& transfer);
  void ask_next();
  void answered(WebKitDownload* download, const std::optional<std::filesystem::path>& destination);
  void show_row(Transfer& transfer);
  void finished(Transfer& transfer);
  void forget(Transfer& transfer);

  WebKitWebContext* m_context;
  GtkWindow* m_window;
  DownloadPanel m_panel;
  std::filesystem::path m_last_folder;
  std::map<WebKitDownload*, std::unique_ptr<Transfer>> m_transfers;
  bool m_asking = false;                   // a save dialog is open
  std::deque<GObjectPtr<WebKitDownload>> m_waiting;  // their turn to ask next
};

}  // namespace brindlex::host
