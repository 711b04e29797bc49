#pragma once
// Whether a finished navigation of the top document gets the French
// failure page, by the Linux window's rules, from what WebView2 reports:
//  * IsSuccess is FALSE for much that is no failure: a navigation that
//    turned into a download ends with CONNECTION_ABORTED
//    (WebView2Feedback #2163, #5172), a server's own error page (4xx,
//    5xx) ends unsuccessful although the page is shown, and so does a 204;
//  * ContentLoading tells, for the same NavigationId, that a document was
//    committed and whether it is an error page (IsErrorPage);
//  * HttpStatusCode (NavigationCompletedEventArgs2) is the server's
//    status, 0 when there was none.
// A server's page with a body is the server's to show; an error status
// with nothing committed is an empty error answer, which is a failure;
// 401 and 407 are the engine's to ask about, never a failure.

#include <cstddef>
#include <map>
#include <optional>

#include "host/webview2/com/webview2_sdk.hpp"
#include "shell/load_failure.hpp"

namespace brindlex::windows {

struct NavigationEnd {
  bool success = true;
  COREWEBVIEW2_WEB_ERROR_STATUS status = COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN;
  int http_status = 0;
  // ContentLoading came for this navigation, and said whether its
  // document is an error page; nothing when no document was committed.
  std::optional<bool> committed_error_page;
  // A download began while the navigation ran.
  bool download_started = false;
};

std::optional<LoadFailure> failure_to_show(const NavigationEnd& end);

// The top document's navigations under way, by NavigationId, for what
// each one's end shows. They overlap: one that another overtook ends
// after the newer one started, unsuccessful (CONNECTION_ABORTED, per
// WebView2Feedback #2613, or OPERATION_CANCELED), and shows nothing,
// since the newer one decides what is on the screen, even when that one
// was cancelled at its start and has ended already. A redirect starts
// again with the same id.
class TopNavigations {
 public:
  // `downloads` counts the downloads begun so far, here and below.
  void started(UINT64 id, std::size_t downloads);
  void content_loading(UINT64 id, bool error_page);
  // What navigation `id`'s end shows, `end` as the engine reported it.
  std::optional<LoadFailure> completed(UINT64 id, NavigationEnd end, std::size_t downloads);

 private:
  struct UnderWay {
    std::size_t downloads_before = 0;
    std::optional<bool> committed_error_page;
  };
  static constexpr std::size_t kept = 16;
  std::map<UINT64, UnderWay> m_under_way;
  std::optional<UINT64> m_latest;
};

}  // namespace brindlex::windows
