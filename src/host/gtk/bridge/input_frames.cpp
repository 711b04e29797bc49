#include "host/gtk/bridge/input_frames.hpp"

#include <algorithm>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/json_reader.hpp"
#include "shell/gesture_record.hpp"
#include "host/gtk/bridge/committed_document.hpp"
#include "host/gtk/bridge/host_scripts.hpp"
#include "host/gtk/bridge/watch_script.hpp"

namespace brindlex::host {
namespace {

// Registered only in a world of its own, out of the page's reach.
constexpr const char* input_world = "brindlex-input";
constexpr const char* input_handler = "brindlexInput";
constexpr const char* state_key = "brindlex-input-frame";
constexpr const char* popup_key = "brindlex-popup-view";

bool is_popup_view(WebKitWebView* view) { return g_object_get_data(G_OBJECT(view), popup_key) != nullptr; }

struct InputFrames {
  WebKitWebView* view;  // owns this
  const std::optional<Origin>& trusted_server;
  GestureRecord record;
};

// "[document id, origin, [ancestor origins], in a popup]", as the watch
// script writes it; nothing for a document of another window than `view`.
std::optional<GestureRecord::Document> document_of(std::string_view text, WebKitWebView* view) {
  const auto told = read_json(text);
  if (!told.is_array() || told.size() != 4 || !told[0].is_string() || !told[1].is_string() || !told[2].is_array() ||
      !told[3].is_boolean()) {
    return std::nullopt;
  }
  if (told[3].get<bool>() != is_popup_view(view)) return std::nullopt;
  if (!std::ranges::all_of(told[2], [](const nlohmann::json& origin) { return origin.is_string(); })) {
    return std::nullopt;
  }
  return GestureRecord::Document{told[0].get<std::string>(), told[1].get<std::string>(),
                                 told[2].get<std::vector<std::string>>()};
}

void on_message(std::string_view message, gpointer data) {
  auto& frames = *static_cast<InputFrames*>(data);
  const std::size_t cut = message.find('\n');
  if (cut == std::string_view::npos) return;
  const std::string_view kind = message.substr(0, cut);
  auto document = document_of(message.substr(cut + 1), frames.view);
  if (!document) return;
  document->page = classify_caller(CallerFrame{document->origin, document->ancestors},
                                   committed_top_origin(frames.view), frames.trusted_server);
  const auto now = GestureRecord::Clock::now();
  if (kind == "input") frames.record.input(std::move(*document), now);
  else if (kind == "stir") frames.record.stir(document->id, document->page, now);
  else if (kind == "gone") frames.record.gone(document->id);
  else if (kind == "here") frames.record.present(*document);
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<InputFrames*>(data)->record.clear();
}

const InputFrames* frames_of(WebKitWebView* view) {
  return static_cast<const InputFrames*>(g_object_get_data(G_OBJECT(view), state_key));
}

}  // namespace

void mark_popup_view(WebKitWebView* view) { g_object_set_data(G_OBJECT(view), popup_key, view); }

void watch_input_frames(WebKitWebView* view, const std::optional<Origin>& trusted_server) {
  track_committed_document(view);
  auto* frames = new InputFrames{view, trusted_server, {}};
  g_object_set_data_full(G_OBJECT(view), state_key, frames,
                         [](gpointer data) { delete static_cast<InputFrames*>(data); });
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), frames);
  add_watch_script(view, embedded::input_frame_js, input_world, input_handler, on_message, frames);
}

std::optional<FrameIdentity> asking_document(WebKitWebView* view) {
  const auto* frames = frames_of(view);
  if (frames == nullptr) return std::nullopt;
  auto document = frames->record.asker(GestureRecord::Clock::now());
  if (!document) return std::nullopt;
  return FrameIdentity{std::move(document->origin), std::move(document->ancestors)};
}

bool strangers_in(WebKitWebView* view) {
  const auto* frames = frames_of(view);
  return frames == nullptr || frames->record.strangers_present();
}

bool is_application_document(WebKitWebView* view, std::string_view origin) {
  const auto* frames = frames_of(view);
  return frames != nullptr && classify_caller(CallerFrame{origin, {}}, committed_top_origin(view),
                                              frames->trusted_server) != PageClass::other;
}

PageClass asking_document_class(WebKitWebView* view) {
  const auto* frames = frames_of(view);
  return frames != nullptr ? frames->record.asker_class(GestureRecord::Clock::now()) : PageClass::other;
}

}  // namespace brindlex::host
