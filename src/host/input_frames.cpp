/*
 * Keeps with each watched view the origin of the frame that last reported input, and classes that
 * frame on request. The watch script's reports fill the record, a committed load empties it, and
 * input_frame_class finds it again through the view. Without a report, the top page's address
 * decides.
 */
#include "host/input_frames.hpp"

#include <string>

#include <nlohmann/json.hpp>

#include "host/host_scripts.hpp"
#include "host/watch_script.hpp"

namespace brindlex::host {
namespace {

// Registered only in a world of its own, out of the page's reach.
constexpr const char* input_world = "brindlex-input";
constexpr const char* input_handler = "brindlexInput";
constexpr const char* state_key = "brindlex-input-frame";

struct InputFrame {
  std::optional<std::string> origin;  // none before any input
  bool top = true;
};

void on_input(std::string_view message, gpointer data) {
  auto& frame = *static_cast<InputFrame*>(data);
  const auto told = nlohmann::json::parse(message, nullptr, false);
  // Text that does not parse gives a discarded value, which is no array, so it stops here too and
  // the previous record stands.
  if (!told.is_array() || told.size() != 2 || !told[0].is_string() || !told[1].is_boolean()) return;
  frame.origin = told[0].get<std::string>();
  frame.top = told[1].get<bool>();
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // Input given to the page being left must not speak for the one that replaces it.
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<InputFrame*>(data)->origin.reset();
}

}  // namespace

void watch_input_frames(WebKitWebView* view) {
  auto* frame = new InputFrame{};
  g_object_set_data_full(G_OBJECT(view), state_key, frame, [](gpointer data) { delete static_cast<InputFrame*>(data); });
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), frame);
  add_watch_script(view, embedded::input_frame_js, input_world, input_handler, on_input, frame);
}

PageClass input_frame_class(WebKitWebView* view, const std::optional<Origin>& trusted_server) {
  const char* uri = webkit_web_view_get_uri(view);
  const std::string top_address = uri != nullptr ? uri : "";
  const auto* frame = static_cast<const InputFrame*>(g_object_get_data(G_OBJECT(view), state_key));
  // A view that was never watched has no record and is judged like one without input.
  if (frame == nullptr || !frame->origin) return classify_page(top_address, trusted_server);
  return classify_caller(*frame->origin, frame->top, top_address, trusted_server);
}

}  // namespace brindlex::host
