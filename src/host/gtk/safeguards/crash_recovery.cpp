#include "host/gtk/safeguards/crash_recovery.hpp"

#include <cstdio>
#include <string>
#include <utility>

#include "host/gtk/gobject_ptr.hpp"

namespace brindlex::host {
namespace {

CrashCause cause_of(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED: return CrashCause::crashed;
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT: return CrashCause::memory_exceeded;
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API: return CrashCause::ended_by_program;
  }
  return CrashCause::crashed;
}

}  // namespace

CrashRecovery::CrashRecovery(WebKitWebView* view, std::function<bool()> closing, FailurePageBook& book)
    : m_closing(std::move(closing)), m_book(book) {
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_terminated), this);
}

void CrashRecovery::on_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto& self = *static_cast<CrashRecovery*>(data);
  // A signal sent to the whole process group ends the web process too.
  if (self.m_closing()) return;
  const char* uri = webkit_web_view_get_uri(view);
  const std::string address = uri != nullptr ? uri : "";
  const CrashCause cause = cause_of(reason);
  std::fprintf(stderr, "%s\n", crash_report_line(cause, address).c_str());

  const AfterCrash after = self.m_rule.on_crash(CrashRule::Clock::now());
  // No page is left to replace itself: the view loads the next one, once
  // WebKit is done with the process that ended.
  struct Next {
    CrashRecovery* self;
    GObjectPtr<WebKitWebView> view;
    std::string url;
  };
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      +[](gpointer pending) -> gboolean {
        const auto* next = static_cast<Next*>(pending);
        if (!next->self->m_closing()) webkit_web_view_load_uri(next->view.get(), next->url.c_str());
        return G_SOURCE_REMOVE;
      },
      new Next{&self, retain(view), self.m_book.file(crash_page(cause, after, address))},
      [](gpointer pending) { delete static_cast<Next*>(pending); });
}

}  // namespace brindlex::host
