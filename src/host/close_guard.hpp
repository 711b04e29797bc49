#pragma once
// Closing the window never loses work silently. A close request first
// runs the page's beforeunload handlers; when the page objects, or does
// not answer within a few seconds, the user is asked "Quitter sans
// enregistrer ?". SIGTERM, SIGINT and SIGHUP close without asking. On
// every close the page's pagehide and unload handlers run, within a
// bounded moment, before the window goes.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <vector>

#include "app/close_decision.hpp"

namespace brindlex::host {

class CloseGuard {
 public:
  CloseGuard(GtkWindow* window, WebKitWebView* view);
  CloseGuard(const CloseGuard&) = delete;
  CloseGuard& operator=(const CloseGuard&) = delete;
  ~CloseGuard();

  bool closing() const { return m_decision.closing(); }

 private:
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_page_allows(WebKitWebView*, gpointer self);
  static gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);

  void act(CloseDecision::Next next);
  void ask_page();
  void ask_user();
  void answer(bool quit);
  void answer_page(bool quit);
  void close();
  void finish();
  void stop_timer(guint& timer);

  GtkWindow* m_window;
  WebKitWebView* m_view;
  CloseDecision m_decision;
  guint m_page_timer = 0;
  guint m_close_timer = 0;
  GtkWidget* m_question = nullptr;              // while the user is asked
  WebKitScriptDialog* m_page_dialog = nullptr;  // the page's objection, held until answered
  std::vector<guint> m_signal_sources;
};

}  // namespace brindlex::host
