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

}  // namespace brindlex::windows
