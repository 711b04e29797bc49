/*
 * Hangs a small record on the web view itself: load signals write the origin into it,
 * committed_top_origin reads it back, and the view frees it.
 */
#include "host/gtk/bridge/committed_document.hpp"

#include "host/gtk/bridge/engine_origin.hpp"

namespace brindlex::host {
namespace {

constexpr const char* state_key = "brindlex-committed-document";

struct CommittedDocument {
  std::optional<Origin> origin;
};

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  // Earlier load events leave the previous origin standing, since its document is still in place.
  if (event != WEBKIT_LOAD_COMMITTED) return;
  const char* uri = webkit_web_view_get_uri(view);
  // An address without a host, such as about:blank, clears the previous origin.
  static_cast<CommittedDocument*>(data)->origin = uri != nullptr ? engine_origin_of(uri) : std::nullopt;
}

void on_process_ended(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
  static_cast<CommittedDocument*>(data)->origin.reset();
}

}  // namespace

void track_committed_document(WebKitWebView* view) {
  // Setting the data again would free the record that the first handlers still point to.
  if (g_object_get_data(G_OBJECT(view), state_key) != nullptr) return;
  auto* document = new CommittedDocument{};
  g_object_set_data_full(G_OBJECT(view), state_key, document,
                         [](gpointer data) { delete static_cast<CommittedDocument*>(data); });
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), document);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_process_ended), document);
}

std::optional<Origin> committed_top_origin(WebKitWebView* view) {
  const auto* document = static_cast<const CommittedDocument*>(g_object_get_data(G_OBJECT(view), state_key));
  // An untracked view answers like one with nothing committed.
  return document != nullptr ? document->origin : std::nullopt;
}

}  // namespace brindlex::host
