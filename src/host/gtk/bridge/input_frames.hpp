#pragma once
// Which document of a web view a permission or new-window request may be
// taken to come from. The engine's requests do not say which document
// asks; each document's watch script (input_frame.js) tells the host of
// its own input, of the events on which code of its own runs inside
// another's input, and of its going, and the gesture record
// (shell/gesture_record.hpp) lets a request stand only on the input of
// the document that had it, while no stranger has run anything since.

#include <webkit2/webkit2.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/access_policy.hpp"
#include "bridge/origin.hpp"

namespace brindlex::host {

// A document as its frame's watch script read it, out of the page's reach.
struct FrameIdentity {
  std::string origin;                  // the document's own
  std::vector<std::string> ancestors;  // the frames above it, nearest first
};

// Marks `view` as a popup opened from `opener` (a watched view), before
// its frames are watched and its first load: the engine hands its
// documents' messages to the main window's handler, and they say which
// window they are in by the mark the host tells its top documents.
void mark_popup_view(WebKitWebView* view, WebKitWebView* opener);

// Starts watching the documents of `view`'s pages (once; again does
// nothing), judged against its
// committed top document and `trusted_server`, which must outlive `view`.
void watch_input_frames(WebKitWebView* view, const std::optional<Origin>& trusted_server);

// The document a request made now stands on: the one the user's latest
// input went to, when it is recent, still there, and no document that
// cannot qualify has run code since; nothing otherwise, and before any
// input.
std::optional<FrameIdentity> asking_document(WebKitWebView* view);

// Its class, judged as the bridge judges its callers (its own origin,
// every frame above it, the committed top); `other` when there is none.
PageClass asking_document_class(WebKitWebView* view);

// Whether a document that cannot qualify is in `view` now (true when its
// frames are not watched).
bool strangers_in(WebKitWebView* view);

// Whether a document of `origin` would be the application's, or a
// built-in page, in `view`: that origin is the committed top's, and
// qualifies.
bool is_application_document(WebKitWebView* view, std::string_view origin);

}  // namespace brindlex::host
