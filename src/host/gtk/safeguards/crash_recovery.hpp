#pragma once
// When the page's web process ends, for whatever reason, the window says
// so and brings the page back by itself; a second end within a minute
// offers "Recharger" instead, so a crashing page cannot loop. The reason
// goes to the standard error stream.

#include <webkit2/webkit2.h>

#include <functional>

#include "shell/crash_rule.hpp"
#include "shell/failure_page_book.hpp"

namespace brindlex::host {

class CrashRecovery {
 public:
  // While `closing()` holds, the end of the page is expected and left alone.
  // The page shown in its place is filed in `book`.
  CrashRecovery(WebKitWebView* view, std::function<bool()> closing, FailurePageBook& book);
  CrashRecovery(const CrashRecovery&) = delete;
  CrashRecovery& operator=(const CrashRecovery&) = delete;

 private:
  static void on_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer self);

  std::function<bool()> m_closing;
  FailurePageBook& m_book;
  CrashRule m_rule;
};

}  // namespace brindlex::host
