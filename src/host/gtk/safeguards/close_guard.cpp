#include "host/gtk/safeguards/close_guard.hpp"

#include <glib-unix.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "base/identity.hpp"
#include "host/gtk/habits/popup_windows.hpp"

namespace brindlex::host {
namespace {

// How long a page may take over its beforeunload handlers.
constexpr guint page_patience_ms = 3000;
// How long closing may take at most, however the page behaves.
constexpr guint closing_limit_ms = 3000;
// After the page has unloaded, time for what it sent meanwhile (beacons)
// to leave before the process ends.
constexpr guint send_grace_ms = 300;
// How long the window, closing, shows the saves it could not wait for.
constexpr std::chrono::seconds unfinished_notice_time{5};
// How often closing looks again whether the saves under way are done.
constexpr guint saving_poll_ms = 100;

constexpr gint quit_response = 1;
// Where the page goes when it is left: nothing to load, nothing to run.
constexpr const char* blank_page = "about:blank";

void stop_timer(guint& timer) {
  if (timer != 0) g_source_remove(timer);
  timer = 0;
}

}  // namespace

CloseGuard::CloseGuard(GtkWindow* window, WebKitWebView* view, GtkOverlay* overlay, FileWorkQueue& files,
                       std::function<bool()> uploads_arriving)
    : m_window(window), m_view(view), m_files(files), m_uploads_arriving(std::move(uploads_arriving)), m_saving(overlay) {
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), this);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
  // A session ending (SIGTERM, SIGHUP) or Ctrl+C cannot wait for an
  // answer, but the page still unloads and WebKit writes its stored data.
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    m_signal_sources.push_back(g_unix_signal_add(signal, +[](gpointer self) -> gboolean {
      auto& guard = *static_cast<CloseGuard*>(self);
      guard.act(guard.m_decision.terminate());
      return G_SOURCE_CONTINUE;
    }, this));
  }
}

CloseGuard::~CloseGuard() {
  for (const guint source : m_signal_sources) g_source_remove(source);
  stop_timer(m_page_timer);
  stop_timer(m_close_timer);
  stop_timer(m_upload_timer);
  if (m_page_dialog != nullptr) webkit_script_dialog_unref(m_page_dialog);
}

gboolean CloseGuard::on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto& self = *static_cast<CloseGuard*>(data);
  self.act(self.m_decision.close_requested());
  return TRUE;  // the window goes only through close()
}

gboolean CloseGuard::on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
  auto& self = *static_cast<CloseGuard*>(data);
  if (webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) return FALSE;
  if (self.m_abandoned) {
    // A late answer to a close the user has already turned down.
    self.m_abandoned = false;
    webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
    return TRUE;
  }
  if (!self.m_leaving) return FALSE;  // a navigation of the page's own, not a close
  if (self.m_decision.closing()) {
    // Already decided: the page may not hold the window any more.
    webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
    return TRUE;
  }
  // Answered later, with the user's answer.
  if (self.m_page_dialog != nullptr) webkit_script_dialog_unref(self.m_page_dialog);
  self.m_page_dialog = webkit_script_dialog_ref(dialog);
  if (self.m_decision.asking_page()) self.act(self.m_decision.page_objects());
  return TRUE;
}

void CloseGuard::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto& self = *static_cast<CloseGuard*>(data);
  if (event != WEBKIT_LOAD_COMMITTED) return;
  const char* uri = webkit_web_view_get_uri(view);
  if (uri == nullptr || std::string_view(uri) != blank_page) return;
  if (self.m_abandoned) {
    // The page left after all, late, though the user chose to stay: back
    // to it rather than a blank window.
    self.m_abandoned = false;
    if (webkit_web_view_can_go_back(view)) webkit_web_view_go_back(view);
    return;
  }
  if (!self.m_leaving) return;
  // The page has gone, and its pagehide and unload handlers with it.
  self.m_left = true;
  if (self.m_decision.closing()) return self.close();
  self.act(self.m_decision.page_allows());
}

void CloseGuard::act(CloseDecision::Next next) {
  switch (next) {
    case CloseDecision::Next::nothing: return;
    case CloseDecision::Next::ask_page: return ask_page();
    case CloseDecision::Next::ask_user: return ask_user();
    case CloseDecision::Next::close: return close();
  }
}

void CloseGuard::ask_page() {
  if (uploads_hold(&CloseGuard::ask_page)) return;
  m_page_timer = g_timeout_add(page_patience_ms, +[](gpointer data) -> gboolean {
    auto& self = *static_cast<CloseGuard*>(data);
    self.m_page_timer = 0;
    self.act(self.m_decision.page_silent());
    return G_SOURCE_REMOVE;
  }, this);
  leave_page();
}

// Leaving the page runs its beforeunload handlers (an objection comes as a
// script dialog), then its pagehide and unload handlers. A page kept for
// going back would get pagehide alone, so none is kept meanwhile.
void CloseGuard::leave_page() {
  if (m_leaving) return;
  m_leaving = true;
  WebKitSettings* settings = webkit_web_view_get_settings(m_view);
  m_page_cache = webkit_settings_get_enable_page_cache(settings);
  webkit_settings_set_enable_page_cache(settings, FALSE);
  webkit_web_view_load_uri(m_view, blank_page);
}

// The page's objection, once turned down, has already ended the leaving.
// A page that gave no answer is still busy with it: its leaving is
// stopped, which also stops its other loads, but it was not answering.
void CloseGuard::stay_on_page(bool page_answered) {
  if (!m_leaving || m_left) return;
  m_leaving = false;
  if (!page_answered) {
    m_abandoned = true;
    webkit_web_view_stop_loading(m_view);
  }
  webkit_settings_set_enable_page_cache(webkit_web_view_get_settings(m_view), m_page_cache);
}

void CloseGuard::ask_user() {
  stop_timer(m_page_timer);
  m_question = gtk_message_dialog_new(m_window, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                      GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", std::string(quit_question).c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(m_question), "%s",
                                           std::string(quit_explanation).c_str());
  gtk_window_set_title(GTK_WINDOW(m_question), std::string(product_name).c_str());
  // Not GTK's "Question", which it names every question dialog.
  atk_object_set_name(gtk_widget_get_accessible(m_question), std::string(product_name).c_str());
  GtkWidget* quit = gtk_dialog_add_button(GTK_DIALOG(m_question), ("_" + std::string(quit_label)).c_str(),
                                          quit_response);
  gtk_style_context_add_class(gtk_widget_get_style_context(quit), "destructive-action");
  GtkWidget* stay = gtk_dialog_add_button(GTK_DIALOG(m_question), ("_" + std::string(stay_label)).c_str(),
                                          GTK_RESPONSE_CANCEL);
  gtk_dialog_set_default_response(GTK_DIALOG(m_question), GTK_RESPONSE_CANCEL);
  gtk_widget_grab_focus(stay);
  g_signal_connect(m_question, "response", G_CALLBACK(+[](GtkDialog*, gint response, gpointer self) {
                     static_cast<CloseGuard*>(self)->answer(response == quit_response);
                   }),
                   this);
  gtk_widget_show(m_question);
}

void CloseGuard::answer(bool quit) {
  if (m_question != nullptr) gtk_widget_destroy(std::exchange(m_question, nullptr));
  const bool page_answered = m_page_dialog != nullptr;
  answer_page(quit);
  if (!quit) stay_on_page(page_answered);
  act(m_decision.user_answered(quit));
}

// Tells the page what was decided about its objection, if it made one.
void CloseGuard::answer_page(bool quit) {
  if (m_page_dialog == nullptr) return;
  webkit_script_dialog_confirm_set_confirmed(m_page_dialog, quit);
  webkit_script_dialog_close(m_page_dialog);
  webkit_script_dialog_unref(std::exchange(m_page_dialog, nullptr));
}

// Runs again once the page has left; the window goes a moment after.
void CloseGuard::close() {
  stop_timer(m_page_timer);
  if (m_question != nullptr) gtk_widget_destroy(std::exchange(m_question, nullptr));
  answer_page(true);
  // Its popups would go with it, their pages unwarned: they leave first.
  leave_popups_of(m_window);
  // A window with a save under way stays, saying so, until it is done.
  if (!saving_must_wait()) gtk_widget_hide(GTK_WIDGET(m_window));
  if (m_left) return finish_after(send_grace_ms);
  finish_after(closing_limit_ms);
  if (uploads_hold(&CloseGuard::close)) return;
  leave_page();
}

bool CloseGuard::uploads_hold(void (CloseGuard::*then)()) {
  if (m_upload_timer != 0) return true;  // already waiting
  if (!m_uploads_arriving() || !saving_must_wait()) return false;
  m_after_uploads = then;
  m_upload_timer = g_timeout_add(saving_poll_ms, +[](gpointer data) -> gboolean {
    auto& self = *static_cast<CloseGuard*>(data);
    self.m_upload_timer = 0;
    (self.*self.m_after_uploads)();
    return G_SOURCE_REMOVE;
  }, this);
  return true;
}

void CloseGuard::finish_after(guint delay_ms) {
  stop_timer(m_close_timer);
  m_close_timer = g_timeout_add(delay_ms, +[](gpointer self) -> gboolean {
    static_cast<CloseGuard*>(self)->m_close_timer = 0;
    static_cast<CloseGuard*>(self)->finish();
    return G_SOURCE_REMOVE;
  }, this);
}

// The window goes once its popups have left (each within its own bounded
// moment) and the file calls already made are done, within the file
// queue's closing patience; the program then ends.
void CloseGuard::finish() {
  stop_timer(m_close_timer);
  leave_popups_of(m_window);  // those opened since, too
  if (any_popup_open()) return finish_after(saving_poll_ms);
  if (saving_must_wait()) return finish_after(saving_poll_ms);
  gtk_widget_destroy(GTK_WIDGET(m_window));
}

bool CloseGuard::saving_must_wait() {
  if (!m_files.busy() && !m_uploads_arriving()) return false;
  const auto now = std::chrono::steady_clock::now();
  if (!m_saving_since) {
    m_saving_since = now;
    m_saving.show();
    gtk_widget_show(GTK_WIDGET(m_window));
  }
  if (m_gave_up_since) return now - *m_gave_up_since < unfinished_notice_time;
  if (now - *m_saving_since < FileWorkQueue::closing_patience) {
    m_saving.set_waiting(waiting_saves_text(m_files.waiting_saves(), false));
    return true;
  }
  // No save is dropped in silence: their pages are told, and so is the
  // user, in the window for a moment and on the standard error.
  const auto places = m_files.give_up_waiting_saves();
  if (places.empty()) return false;
  for (const std::string& place : places) std::fprintf(stderr, "%s\n", unfinished_save_text(place).c_str());
  m_saving.set_waiting(waiting_saves_text(places, true));
  m_gave_up_since = now;
  return true;
}

}  // namespace brindlex::host
