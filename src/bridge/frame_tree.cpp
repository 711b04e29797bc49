/*
 * Keeps a flat map from frame id to parent, committed address and one pending navigation.
 * navigation_started stores the pending address, content_loading promotes it and numbers the new
 * document, and ancestor_origins climbs the parent links reading what was committed. The
 * constructor makes the top record and frame_destroyed refuses to remove it, so the climb can stop
 * there.
 */
#include "bridge/frame_tree.hpp"

#include "bridge/origin.hpp"

namespace brindlex {

namespace {
constexpr const char* opaque_origin = "null";
}

std::string document_origin(std::string_view address) {
  const std::optional<Origin> origin = parse_origin(address);
  return origin ? serialized_origin(*origin) : std::string(opaque_origin);
}

FrameTree::FrameTree() { m_frames.emplace(top, Frame{}); }

void FrameTree::frame_created(FrameId frame, FrameId parent) {
  // A frame under an unknown parent is not recorded, so its later events find nothing and are
  // ignored.
  if (frame == top || !m_frames.contains(parent)) return;
  Frame record;
  record.parent = parent;
  m_frames.insert_or_assign(frame, std::move(record));
}

void FrameTree::frame_destroyed(FrameId frame) {
  if (frame == top) return;
  // Grows while it is scanned, hence the index: push_back may reallocate. With 1 under the top, 2
  // under 1 and 3 under 2, destroying 1 fills it with 1, 2, 3.
  std::vector<FrameId> gone{frame};
  // Children first found, then theirs: the map has no child lists.
  for (std::size_t next = 0; next < gone.size(); ++next) {
    for (const auto& [id, record] : m_frames) {
      if (id != top && record.parent == gone[next]) gone.push_back(id);
    }
  }
  for (const FrameId id : gone) m_frames.erase(id);
}

void FrameTree::navigation_started(FrameId frame, std::uint64_t navigation, std::string address) {
  const auto found = m_frames.find(frame);
  if (found == m_frames.end()) return;
  // Replaces a navigation still pending, whose number content_loading then no longer matches.
  found->second.pending.emplace(navigation, std::move(address));
}

void FrameTree::content_loading(FrameId frame, std::uint64_t navigation) {
  const auto found = m_frames.find(frame);
  if (found == m_frames.end()) return;
  Frame& record = found->second;
  if (!record.pending || record.pending->first != navigation) return;
  record.committed = std::move(record.pending->second);
  record.pending.reset();
  // One counter serves all frames and starts at 1, so 0 stays free to mean no document.
  record.document_number = m_next_document_number++;
  // The frames of the document that was left went with it.
  std::vector<FrameId> children;
  // The ids are collected first because frame_destroyed erases from the map this loop walks.
  for (const auto& [id, child] : m_frames) {
    if (id != top && child.parent == frame) children.push_back(id);
  }
  for (const FrameId child : children) frame_destroyed(child);
}

std::optional<std::string> FrameTree::committed_address(FrameId frame) const {
  const auto found = m_frames.find(frame);
  if (found == m_frames.end()) return std::nullopt;
  return found->second.committed;
}

std::uint64_t FrameTree::document_number(FrameId frame) const {
  const auto found = m_frames.find(frame);
  return found == m_frames.end() ? 0 : found->second.document_number;
}

std::vector<std::string> FrameTree::ancestor_origins(FrameId frame) const {
  auto found = m_frames.find(frame);
  if (found == m_frames.end()) return {opaque_origin};
  std::vector<std::string> ancestors;
  while (found->first != top) {
    const auto parent = m_frames.find(found->second.parent);
    // A frame whose parent has gone belongs to no window any more.
    if (parent == m_frames.end()) return {opaque_origin};
    const std::optional<std::string>& address = parent->second.committed;
    ancestors.push_back(address ? document_origin(*address) : std::string(opaque_origin));
    found = parent;
  }
  return ancestors;
}

}  // namespace brindlex
