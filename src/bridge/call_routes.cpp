#include "bridge/call_routes.hpp"

#include "bridge/wire_format.hpp"

namespace brindlex {

void CallRoutes::add(std::string mark, std::weak_ptr<CallPipeline> pipeline) {
  std::erase_if(m_windows, [](const auto& route) { return route.second.expired(); });
  m_windows.insert_or_assign(std::move(mark), std::move(pipeline));
}

std::shared_ptr<CallPipeline> CallRoutes::route(std::string_view message) { return route_mark(window_mark_of(message)); }

void CallRoutes::handle(std::string_view message, ReplySink reply) {
  auto call = decode_wire_call(message);
  // A malformed call is refused by the main window's pipeline.
  const auto pipeline = route_mark(call ? call->window_mark : std::string());
  pipeline->handle(std::move(call), std::move(reply));
}

std::shared_ptr<CallPipeline> CallRoutes::route_mark(const std::string& mark) {
  if (mark.empty()) return m_main;
  const auto found = m_windows.find(mark);
  if (found == m_windows.end()) return m_unknown;
  auto pipeline = found->second.lock();
  return pipeline ? pipeline : m_unknown;
}

}  // namespace brindlex
