#pragma once
// Calls posted by a page through an engine without isolated script worlds
// (WebView2), where every script of a document can post as the bridge
// does. The page's text is
//   "<call id>\n<the document's own origin, as its script reads it>\n<rest>"
// with the rest as the wire format has it after its first line. The host
// writes that first line itself, from what the engine says of the frame
// the message came from: the origin of the document's address and the
// origins of the frames above it. The origin the page gives can only
// lower that: a document whose script reads another origin than its
// address's (a sandboxed one reads "null") is taken as opaque, so a page
// gains nothing by what it writes there.
//
// The answer goes back as "<call id>\n<reply>".

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brindlex {

// What the engine says of the frame a message came from.
struct EngineFrameReading {
  std::string document_address;        // the message's source, the engine's
  std::vector<std::string> ancestors;  // see FrameTree::ancestor_origins
};

struct PostedCall {
  std::string id;
  std::string message;  // the wire-format call, its first line the host's
};

// Call ids are the bridge's counter: a few digits.
inline constexpr std::size_t posted_call_id_limit = 20;

// Nothing when the text is not such a call: there is then no id to
// answer, and the call is dropped.
std::optional<PostedCall> read_posted_call(std::string_view text, const EngineFrameReading& frame);

std::string posted_reply(std::string_view id, std::string_view reply);

}  // namespace brindlex
