/*
 * Injects a script into an isolated world of a view and carries each message it posts to a plain
 * callback. Every call to add_watch_script makes one Watch, which the signal connection owns;
 * on_script_message reads it back from the signal's data pointer. Destroying the view cuts the
 * connection and so frees the Watch.
 */
#include "host/gtk/bridge/watch_script.hpp"

#include <string>

#include "host/gtk/gobject_ptr.hpp"

namespace brindlex::host {
namespace {

struct Watch {
  WatchMessage on_message;
  gpointer data;
};

void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* message, gpointer data) {
  const auto& watch = *static_cast<Watch*>(data);
  // The text is freed on return, so on_message must copy whatever it wants to keep. A null
  // conversion arrives as an empty view.
  const GCharPtr text(jsc_value_to_string(webkit_javascript_result_get_js_value(message)));
  watch.on_message(text ? std::string_view(text.get()) : std::string_view(), watch.data);
}

}  // namespace

void add_watch_script(WebKitWebView* view, std::string_view source, const char* world, const char* handler,
                      WatchMessage on_message, gpointer data) {
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
  auto* watch = new Watch{on_message, data};
  // The signal detail limits this connection to messages for `handler`. Connecting before the
  // handler is registered leaves no moment in which a message could go unheard.
  g_signal_connect_data(manager, (std::string("script-message-received::") + handler).c_str(),
                        G_CALLBACK(on_script_message), watch,
                        [](gpointer owned, GClosure*) { delete static_cast<Watch*>(owned); }, GConnectFlags{});
  webkit_user_content_manager_register_script_message_handler_in_world(manager, handler, world);

  // A string_view need not end in NUL, which the C call below relies on.
  const std::string text(source);
  WebKitUserScript* script =
      webkit_user_script_new_for_world(text.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);

  // The manager may outlive the view; `data` does not.
  g_signal_connect(view, "destroy", G_CALLBACK(+[](GtkWidget* widget, gpointer owned) {
                     // The Watch pointer is unique to one call, so other watch scripts on the same
                     // manager stay connected.
                     g_signal_handlers_disconnect_by_data(
                         webkit_web_view_get_user_content_manager(WEBKIT_WEB_VIEW(widget)), owned);
                   }),
                   watch);
}

}  // namespace brindlex::host
