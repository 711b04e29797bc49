/*
 * Matches each posted call with the frame records kept in the shared State and routes its answer
 * back. received() passes m_handle a reply callback that holds State only weakly, so an answer
 * still pending does not keep it alive.
 */
#include "bridge/frame_calls.hpp"

#include "bridge/posted_call.hpp"

namespace brindlex {

FrameCalls::FrameCalls(Handle handle, PostToFrame post)
    : m_handle(std::move(handle)), m_state(std::make_shared<State>(State{FrameTree(), std::move(post), true})) {}

FrameCalls::~FrameCalls() { m_state->open = false; }

void FrameCalls::received(FrameTree::FrameId frame, std::string_view source, std::string_view text) {
  const FrameTree& frames = m_state->frames;
  // A frame that has committed no document has nobody to answer.
  const std::uint64_t document = frames.document_number(frame);
  if (document == 0) return;
  auto call = read_posted_call(text, EngineFrameReading{std::string(source), frames.ancestor_origins(frame)});
  if (!call) return;
  m_handle(call->message, [state = std::weak_ptr<State>(m_state), frame, document, id = std::move(call->id)](
                              std::string reply) {
    const auto alive = state.lock();
    // A new commit gives the frame another number, even at the same address, and a destroyed frame
    // reads 0, which cannot equal the captured non-zero number.
    if (!alive || !alive->open || alive->frames.document_number(frame) != document) return;
    alive->post(frame, posted_reply(id, reply));
  });
}

std::optional<Origin> FrameCalls::committed_top() const {
  const std::optional<std::string> address = m_state->frames.committed_address(FrameTree::top);
  return address ? parse_origin(*address) : std::nullopt;
}

}  // namespace brindlex
