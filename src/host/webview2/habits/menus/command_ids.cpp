#include "host/webview2/habits/menus/command_ids.hpp"

namespace brindlex::windows {

UINT CommandIds::id_for(const std::string& item) {
  if (const auto found = m_ids.find(item); found != m_ids.end()) return found->second;
  constexpr UINT count = last - first + 1;
  if (m_items.size() >= count) return 0;
  // The next free number after the last one given, wrapping round.
  while (m_items.contains(m_next)) m_next = m_next == last ? first : m_next + 1;
  const UINT id = m_next;
  m_next = m_next == last ? first : m_next + 1;
  m_ids.emplace(item, id);
  m_items.emplace(id, item);
  return id;
}

std::optional<std::string> CommandIds::item_for(UINT id) const {
  const auto found = m_items.find(id);
  if (found == m_items.end()) return std::nullopt;
  return found->second;
}

void CommandIds::keep_only(const std::function<bool(const std::string& item)>& exists) {
  for (auto at = m_ids.begin(); at != m_ids.end();) {
    if (exists(at->first)) {
      ++at;
    } else {
      m_items.erase(at->second);
      at = m_ids.erase(at);
    }
  }
}

}  // namespace brindlex::windows
