#include "host/gtk/bridge/script_bridge.hpp"

#include <string>

#include "bridge/wire_format.hpp"
#include "host/gtk/gobject_ptr.hpp"
#include "host/gtk/bridge/host_scripts.hpp"

namespace brindlex::host {
namespace {

// Carries the reply text back to the relay that posted the message. The
// value must be made in the message's own context, which the retained
// message keeps alive until the answer. Large results never come this way
// from the main window: the pipeline sends them by transfer.
ReplySink reply_to(JSCValue* message, WebKitScriptMessageReply* reply) {
  return [message = retain(message), reply = ScriptReplyPtr(webkit_script_message_reply_ref(reply))](
             std::string text) {
    const auto value = adopt(jsc_value_new_string(jsc_value_get_context(message.get()), text.c_str()));
    webkit_script_message_reply_return_value(reply.get(), value.get());
  };
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
  const auto& handle = *static_cast<BridgeHandler*>(data);
  const GCharPtr text(jsc_value_is_string(message) ? jsc_value_to_string(message) : nullptr);
  handle(text ? std::string_view(text.get()) : std::string_view(), reply_to(message, reply));
  return TRUE;
}

void add_script(WebKitUserContentManager* manager, std::string_view source, const char* world) {
  const std::string text(source);
  WebKitUserScript* script =
      world == nullptr
          ? webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr)
          : webkit_user_script_new_for_world(text.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

}  // namespace

void install_script_bridge(WebKitUserContentManager* manager, BridgeHandler handle,
                           std::initializer_list<std::string_view> extra_main_world_scripts,
                           std::string_view relay_settings) {
  g_signal_connect_data(manager, (std::string("script-message-with-reply-received::") + bridge_handler_name).c_str(),
                        G_CALLBACK(on_message), new BridgeHandler(std::move(handle)),
                        [](gpointer data, GClosure*) { delete static_cast<BridgeHandler*>(data); },
                        GConnectFlags{});
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, bridge_handler_name,
                                                                          bridge_world_name);
  add_script(manager, embedded::bridge_js, nullptr);
  for (std::string_view script : extra_main_world_scripts) add_script(manager, script, nullptr);
  // A declaration of the relay's world, out of the page's reach. A `var`:
  // after document.open() the engine places the relay again in the same
  // world, where a second `const` would stop it.
  add_script(manager, "var brindlexRelaySettings = " + std::string(relay_settings) + ";\n" + std::string(embedded::relay_js),
             bridge_world_name);
}

}  // namespace brindlex::host
