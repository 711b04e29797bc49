#pragma once
// One window's calls on an engine that reports frames and their messages
// but writes no caller line itself (WebView2): the engine's events keep
// the window's frame records; each posted call is given its caller line
// from them and goes to the pipeline; its answer goes back to the frame it
// came from, and only while that frame still shows the document that
// called.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/call_pipeline.hpp"
#include "bridge/frame_tree.hpp"
#include "bridge/origin.hpp"

namespace brindlex {

class FrameCalls {
 public:
  using Handle = std::function<void(std::string_view message, ReplySink reply)>;
  // Sends a text to the document of one frame; the host's, on the window's thread.
  using PostToFrame = std::function<void(FrameTree::FrameId frame, std::string text)>;

  FrameCalls(Handle handle, PostToFrame post);
  // Answers still coming are dropped: the window has gone.
  ~FrameCalls();
  FrameCalls(const FrameCalls&) = delete;
  FrameCalls& operator=(const FrameCalls&) = delete;

  // The engine's events, on the window's thread.
  FrameTree& frames() { return m_state->frames; }

  // A message the engine received from `frame`'s document at `source`.
  void received(FrameTree::FrameId frame, std::string_view source, std::string_view text);

  // The origin of the top document the window has committed.
  std::optional<Origin> committed_top() const;

 private:
  struct State {
    FrameTree frames;
    PostToFrame post;
    bool open = true;
  };

  Handle m_handle;
  std::shared_ptr<State> m_state;
};

}  // namespace brindlex
