#pragma once
// The frames of one window as an engine reports them when it says which
// frame a message came from and what each frame has loaded, but not the
// calling document's origin (WebView2). The caller is then read from the
// engine's own records: the document each frame has committed, and the
// frames above it. Nothing here comes from the page.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace brindlex {

class FrameTree {
 public:
  using FrameId = std::uint64_t;
  // The top document's frame; every other frame is the engine's id.
  static constexpr FrameId top = 0;

  FrameTree();

  // A frame found in `parent`'s document. It is known but has committed
  // nothing until its first navigation is under way.
  void frame_created(FrameId frame, FrameId parent);
  // The frame and every frame inside it have gone.
  void frame_destroyed(FrameId frame);
  // A navigation of `frame` began, towards `address`. It only counts once
  // its content starts to load: until then the old document is still there.
  void navigation_started(FrameId frame, std::uint64_t navigation, std::string address);
  // The navigation's document has replaced the frame's. Another
  // navigation's number, or none started, changes nothing.
  void content_loading(FrameId frame, std::uint64_t navigation);

  // The top, and every frame created and not yet gone.
  bool is_known(FrameId frame) const { return m_frames.contains(frame); }

  // The address of the document `frame` has committed; nothing when it
  // has committed none, or the frame is unknown.
  std::optional<std::string> committed_address(FrameId frame) const;

  // Changes each time `frame` commits a document, so that an answer made
  // for one document is not given to the next; 0 for an unknown frame.
  std::uint64_t document_number(FrameId frame) const;

  // The serialised origins of the committed documents of every frame
  // above `frame`, nearest first; empty for the top. A frame above whose
  // document is not known reads "null", and so does an unknown frame's
  // whole line: it is never taken for the top.
  std::vector<std::string> ancestor_origins(FrameId frame) const;

 private:
  struct Frame {
    FrameId parent = top;
    std::optional<std::string> committed;
    std::optional<std::pair<std::uint64_t, std::string>> pending;
    std::uint64_t document_number = 0;
  };

  std::unordered_map<FrameId, Frame> m_frames;
  std::uint64_t m_next_document_number = 1;
};

// The serialised origin of a document at `address` ("null" for one
// without a tuple origin: about:, data:, blob: and malformed addresses).
std::string document_origin(std::string_view address);

}  // namespace brindlex
