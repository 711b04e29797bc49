#include "host/gtk/bridge/input_frames.hpp"

#include <algorithm>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/json_reader.hpp"
#include "host/gtk/engine/committed_document.hpp"
#include "host/gtk/bridge/host_scripts.hpp"
#include "host/gtk/bridge/watch_script.hpp"

namespace brindlex::host {
namespace {

// Registered only in a world of its own, out of the page's reach.
constexpr const char* input_world = "brindlex-input";
constexpr const char* input_handler = "brindlexInput";
constexpr const char* state_key = "brindlex-input-frame";

struct InputFrames {
  std::optional<FrameIdentity> top_document;  // told as it starts
  std::optional<FrameIdentity> input;         // told on the user's input
};

// "[origin, [ancestor origins]]", as the watch script writes it.
std::optional<FrameIdentity> identity_of(std::string_view text) {
  const auto told = read_json(text);
  if (!told.is_array() || told.size() != 2 || !told[0].is_string() || !told[1].is_array()) return std::nullopt;
  if (!std::ranges::all_of(told[1], [](const nlohmann::json& origin) { return origin.is_string(); })) {
    return std::nullopt;
  }
  return FrameIdentity{told[0].get<std::string>(), told[1].get<std::vector<std::string>>()};
}

void on_message(std::string_view message, gpointer data) {
  auto& frames = *static_cast<InputFrames*>(data);
  const std::size_t cut = message.find('\n');
  if (cut == std::string_view::npos) return;
  const std::string_view kind = message.substr(0, cut);
  auto identity = identity_of(message.substr(cut + 1));
  if (!identity) return;
  if (kind == "input") frames.input = std::move(identity);
  if (kind == "top" && identity->ancestors.empty()) frames.top_document = std::move(identity);
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto& frames = *static_cast<InputFrames*>(data);
  frames.top_document.reset();
  frames.input.reset();
}

}  // namespace

void watch_input_frames(WebKitWebView* view) {
  track_committed_document(view);
  auto* frames = new InputFrames{};
  g_object_set_data_full(G_OBJECT(view), state_key, frames,
                         [](gpointer data) { delete static_cast<InputFrames*>(data); });
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), frames);
  add_watch_script(view, embedded::input_frame_js, input_world, input_handler, on_message, frames);
}

std::optional<FrameIdentity> input_frame(WebKitWebView* view) {
  const auto* frames = static_cast<const InputFrames*>(g_object_get_data(G_OBJECT(view), state_key));
  if (frames == nullptr) return std::nullopt;
  return frames->input ? frames->input : frames->top_document;
}

PageClass input_frame_class(WebKitWebView* view, const std::optional<Origin>& trusted_server) {
  const auto frame = input_frame(view);
  if (!frame) return PageClass::other;
  return classify_caller(CallerFrame{frame->origin, frame->ancestors}, committed_top_origin(view), trusted_server);
}

}  // namespace brindlex::host
