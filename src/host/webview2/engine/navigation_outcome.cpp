#include "host/webview2/engine/navigation_outcome.hpp"

#include "host/webview2/engine/web_error_status.hpp"

namespace brindlex::windows {

std::optional<LoadFailure> failure_to_show(const NavigationEnd& end) {
  if (end.success) return std::nullopt;
  if (end.http_status == 401 || end.http_status == 407) return std::nullopt;
  // The server's own page, or whatever the engine committed that is no
  // error page of its own: on the screen already.
  if (end.committed_error_page == false) return std::nullopt;
  const bool nothing_committed = !end.committed_error_page.has_value();
  if (nothing_committed && (end.http_status == 204 || end.http_status == 205)) return std::nullopt;
  if (nothing_committed && end.download_started &&
      end.status == COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED) {
    return std::nullopt;
  }
  if (end.http_status >= 400) {
    if (auto empty = empty_http_error(end.http_status, {}, 0)) return empty;
  }
  return load_failure_of_status(end.status);
}

void TopNavigations::started(UINT64 id, std::size_t downloads) {
  m_latest = id;
  m_under_way.try_emplace(id, UnderWay{downloads, std::nullopt});
  // Overtaken ones that never ended are not kept for ever.
  while (m_under_way.size() > kept) m_under_way.erase(m_under_way.begin());
}

void TopNavigations::content_loading(UINT64 id, bool error_page) {
  if (const auto found = m_under_way.find(id); found != m_under_way.end()) {
    found->second.committed_error_page = error_page;
  }
}

std::optional<LoadFailure> TopNavigations::completed(UINT64 id, NavigationEnd end, std::size_t downloads) {
  const auto found = m_under_way.find(id);
  if (found == m_under_way.end()) {
    // Never seen starting: judged alone, unless a newer one is under way.
    if (!m_under_way.empty()) return std::nullopt;
    return failure_to_show(end);
  }
  const UnderWay under_way = found->second;
  m_under_way.erase(found);
  // Overtaken, by a navigation that may itself have ended already (one
  // cancelled at its start ends at once).
  if (m_latest != id) return std::nullopt;
  m_latest.reset();
  end.committed_error_page = under_way.committed_error_page;
  end.download_started = downloads != under_way.downloads_before;
  return failure_to_show(end);
}

}  // namespace brindlex::windows
