#include "host/script_bridge.hpp"

#include <string>

#include "commands/json_writer.hpp"
#include "host/gobject_ptr.hpp"
#include "host/host_scripts.hpp"

namespace brindlex::host {
namespace {

// The relay sends `JSON [name, origin, bytes, top frame]` + "\n" + JSON arguments,
// so large arguments are not escaped a second time.
std::optional<PageCall> parse_message(std::string_view message) {
  const std::size_t newline = message.find('\n');
  if (newline == std::string_view::npos) return std::nullopt;
  const auto header = nlohmann::json::parse(message.substr(0, newline), nullptr, false);
  if (!header.is_array() || header.size() != 4 || !header[0].is_string() || !header[1].is_string() ||
      !header[2].is_boolean() || !header[3].is_boolean()) {
    return std::nullopt;
  }
  PageCall call;
  call.name = header[0].get<std::string>();
  call.frame_origin = header[1].get<std::string>();
  call.top_frame = header[3].get<bool>();
  if (header[2].get<bool>()) {
    call.arguments = BytesPayload{};
  } else {
    auto arguments = nlohmann::json::parse(message.substr(newline + 1), nullptr, false);
    call.arguments = arguments.is_discarded() ? nlohmann::json::object() : std::move(arguments);
  }
  return call;
}

// What the signal handler needs: the router's entry point, and one reply
// buffer kept across calls, since large results would otherwise pay for
// fresh memory at every call.
struct BridgeState {
  CallHandler handler;
  std::string reply_buffer;
};

// "1" + JSON result, or "0" + JSON failure text; the page parses it once.
void encode_reply(std::string& out, const CommandResult& result) {
  out.clear();
  out += result ? '1' : '0';
  append_json(out, result ? *result : nlohmann::json(result.error()));
}

Responder responder_for(JSCValue* message, WebKitScriptMessageReply* reply, BridgeState& state) {
  // The reply value must be made in the message's own context, which the
  // retained message keeps alive until the answer.
  return Responder([message = retain(message), reply = ScriptReplyPtr(webkit_script_message_reply_ref(reply)),
                    &state](CommandResult result) {
    encode_reply(state.reply_buffer, result);
    const auto value = adopt(jsc_value_new_string(jsc_value_get_context(message.get()), state.reply_buffer.c_str()));
    webkit_script_message_reply_return_value(reply.get(), value.get());
  });
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
  auto& state = *static_cast<BridgeState*>(data);
  Responder responder = responder_for(message, reply, state);
  const GCharPtr text(jsc_value_to_string(message));
  auto call = parse_message(text ? std::string_view(text.get()) : std::string_view());
  if (!call) {
    responder.answer(command_failure("Appel mal formé"));
    return TRUE;
  }
  state.handler(std::move(*call), std::move(responder));
  return TRUE;
}

// A null `world` means the page's own main world.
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

void install_script_bridge(WebKitUserContentManager* manager, CallHandler handler,
                           std::initializer_list<std::string_view> extra_main_world_scripts) {
  g_signal_connect_data(manager, (std::string("script-message-with-reply-received::") + bridge_handler_name).c_str(),
                        G_CALLBACK(on_message), new BridgeState{std::move(handler), {}},
                        [](gpointer data, GClosure*) { delete static_cast<BridgeState*>(data); },
                        GConnectFlags{});
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, bridge_handler_name,
                                                                          bridge_world_name);
  add_script(manager, embedded::bridge_js, nullptr);
  for (std::string_view script : extra_main_world_scripts) add_script(manager, script, nullptr);
  add_script(manager, embedded::relay_js, bridge_world_name);
}

}  // namespace brindlex::host
