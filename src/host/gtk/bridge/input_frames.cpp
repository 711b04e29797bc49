#include "host/gtk/bridge/input_frames.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/hex_text.hpp"
#include "base/json_reader.hpp"
#include "base/random_bytes.hpp"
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
constexpr const char* popup_key = "brindlex-input-popup";

struct InputFrames;
// The records of the popups, by their marks, shared by every window that
// came from one main window: its handler hears the documents of them all.
using PopupRecords = std::map<std::string, InputFrames*, std::less<>>;

// A popup's view, between its mark and its watch.
struct PopupMark {
  std::string mark;
  std::shared_ptr<PopupRecords> popups;
};

struct InputFrames {
  InputFrames(WebKitWebView* watched, const std::optional<Origin>& server, std::shared_ptr<PopupRecords> records,
              std::string popup_mark)
      : view(watched), trusted_server(server), popups(std::move(records)), mark(std::move(popup_mark)) {
    if (!mark.empty()) (*popups)[mark] = this;
  }
  ~InputFrames() {
    if (!mark.empty()) popups->erase(mark);
  }
  InputFrames(const InputFrames&) = delete;
  InputFrames& operator=(const InputFrames&) = delete;

  WebKitWebView* view;  // owns this
  const std::optional<Origin>& trusted_server;
  std::shared_ptr<PopupRecords> popups;
  std::string mark;  // a popup's; empty for the main window
  GestureRecord record;
};

// What a document's watch script tells of it.
struct Told {
  GestureRecord::Document document;
  bool in_popup = false;
  std::optional<std::string> mark;  // its popup's, when it could learn it
};

// "[document id, origin, [ancestor origins], in a popup, popup mark or
// null]", as the watch script writes it.
std::optional<Told> read_told(std::string_view text) {
  const auto told = read_json(text);
  if (!told.is_array() || told.size() != 5 || !told[0].is_string() || !told[1].is_string() || !told[2].is_array() ||
      !told[3].is_boolean() || !(told[4].is_string() || told[4].is_null())) {
    return std::nullopt;
  }
  if (!std::ranges::all_of(told[2], [](const nlohmann::json& origin) { return origin.is_string(); })) {
    return std::nullopt;
  }
  return Told{GestureRecord::Document{told[0].get<std::string>(), told[1].get<std::string>(),
                                      told[2].get<std::vector<std::string>>()},
              told[3].get<bool>(),
              told[4].is_string() ? std::optional(told[4].get<std::string>()) : std::nullopt};
}

void record(InputFrames& frames, std::string_view kind, GestureRecord::Document document) {
  const auto now = GestureRecord::Clock::now();
  if (kind == "input") frames.record.input(std::move(document), now);
  else if (kind == "stir") frames.record.stir(document.id, document.page, now);
  else if (kind == "gone") frames.record.gone(document.id);
  else if (kind == "here") frames.record.present(document);
}

// Each report goes to the record of its own window: a popup's by its mark,
// the main window's when it is in none. A document of a popup that could
// not learn which (its top is of another origin) counts as a stranger in
// every popup; one of a mark no window holds, in none.
void on_message(std::string_view message, gpointer data) {
  auto& frames = *static_cast<InputFrames*>(data);
  const std::size_t cut = message.find('\n');
  if (cut == std::string_view::npos) return;
  const std::string_view kind = message.substr(0, cut);
  auto told = read_told(message.substr(cut + 1));
  if (!told) return;
  if (told->mark || !told->in_popup) {
    InputFrames* target = nullptr;
    if (told->mark) {
      if (const auto popup = frames.popups->find(*told->mark); popup != frames.popups->end()) target = popup->second;
    } else if (frames.mark.empty()) {
      target = &frames;
    }
    if (target == nullptr) return;
    told->document.page = classify_caller(CallerFrame{told->document.origin, told->document.ancestors},
                                          committed_top_origin(target->view), target->trusted_server);
    return record(*target, kind, std::move(told->document));
  }
  told->document.page = PageClass::other;
  for (const auto& [mark, popup] : *frames.popups) record(*popup, kind, told->document);
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<InputFrames*>(data)->record.clear();
}

// The script that tells a popup's top document its mark, in the watch's
// world. The mark is hexadecimal: safe as it stands inside a string.
void tell_mark(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  const auto* popup = static_cast<const PopupMark*>(g_object_get_data(G_OBJECT(view), popup_key));
  if (popup == nullptr) return;
  const std::string script =
      "window.__brindlexInputMark && window.__brindlexInputMark(\"" + popup->mark + "\");";
  webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), input_world, nullptr,
                                      nullptr, nullptr, nullptr);
}

std::string new_mark() {
  std::array<std::byte, 16> bytes{};
  fill_random_bytes(bytes);
  return hex_text(bytes);
}

InputFrames* frames_of(WebKitWebView* view) {
  return static_cast<InputFrames*>(g_object_get_data(G_OBJECT(view), state_key));
}

}  // namespace

void mark_popup_view(WebKitWebView* view, WebKitWebView* opener) {
  const InputFrames* opener_frames = frames_of(opener);
  // An opener not watched has no handler to hear the popup: a record of
  // its own, which nothing reaches.
  auto popups = opener_frames != nullptr ? opener_frames->popups : std::make_shared<PopupRecords>();
  g_object_set_data_full(G_OBJECT(view), popup_key, new PopupMark{new_mark(), std::move(popups)},
                         [](gpointer data) { delete static_cast<PopupMark*>(data); });
  g_signal_connect(view, "load-changed", G_CALLBACK(tell_mark), nullptr);
}

void watch_input_frames(WebKitWebView* view, const std::optional<Origin>& trusted_server) {
  if (frames_of(view) != nullptr) return;
  track_committed_document(view);
  const auto* popup = static_cast<const PopupMark*>(g_object_get_data(G_OBJECT(view), popup_key));
  auto* frames = popup != nullptr ? new InputFrames(view, trusted_server, popup->popups, popup->mark)
                                  : new InputFrames(view, trusted_server, std::make_shared<PopupRecords>(), "");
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
