#pragma once
// Closing the window never loses work silently. A close request first
// asks the page to leave, which runs its beforeunload handlers; when the
// page objects, or does not answer within a few seconds, the user is
// asked "Quitter sans enregistrer ?". SIGTERM, SIGINT and SIGHUP close
// without asking. On every close the page's pagehide and unload handlers
// run, within a bounded moment, before the window goes.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "host/gtk/bridge/file_work_queue.hpp"
#include "host/gtk/widgets/saving_notice.hpp"
#include "shell/close_decision.hpp"

namespace brindlex::host {

class CloseGuard {
 public:
  // `files` must outlive the guard. `uploads_arriving` tells whether the
  // page is still sending the content of a save: leaving it would lose it.
  CloseGuard(GtkWindow* window, WebKitWebView* view, GtkOverlay* overlay, FileWorkQueue& files,
             std::function<bool()> uploads_arriving);
  CloseGuard(const CloseGuard&) = delete;
  CloseGuard& operator=(const CloseGuard&) = delete;
  ~CloseGuard();

  bool closing() const { return m_decision.closing(); }

 private:
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);

  void act(CloseDecision::Next next);
  void ask_page();
  void ask_user();
  void answer(bool quit);
  void answer_page(bool quit);
  void leave_page();
  // Waits, saying so, while a save's content is still arriving; then
  // calls `then` again.
  bool uploads_hold(void (CloseGuard::*then)());
  void stay_on_page(bool page_answered);
  void close();
  void finish();
  void finish_after(guint delay_ms);
  bool saving_must_wait();

  GtkWindow* m_window;
  WebKitWebView* m_view;
  FileWorkQueue& m_files;
  std::function<bool()> m_uploads_arriving;
  SavingNotice m_saving;
  std::optional<std::chrono::steady_clock::time_point> m_saving_since;  // closing waits for a save
  // Closing could wait no longer: the saves not made are being shown.
  std::optional<std::chrono::steady_clock::time_point> m_gave_up_since;
  CloseDecision m_decision;
  bool m_leaving = false;          // the page is being asked to leave
  bool m_left = false;             // it has, and its unload handlers have run
  bool m_abandoned = false;        // asked to leave, gave no answer, and the user stayed
  bool m_page_cache = true;        // the engine's setting before leaving
  guint m_page_timer = 0;
  guint m_close_timer = 0;
  guint m_upload_timer = 0;
  void (CloseGuard::*m_after_uploads)() = nullptr;
  GtkWidget* m_question = nullptr;              // while the user is asked
  WebKitScriptDialog* m_page_dialog = nullptr;  // the page's objection, held until answered
  std::vector<guint> m_signal_sources;
};

}  // namespace brindlex::host
