/*
 * Forwards one view's file calls to the shared queue, tagged with a page counter.
 */
#include "host/page_work_queue.hpp"

namespace brindlex::host {

// m_page is declared before m_departures, so the counter exists when the lambda copies the pointer
// to it.
PageWorkQueue::PageWorkQueue(FileWorkQueue& files, WebKitWebView* view)
    : m_files(files), m_departures(view, [page = m_page] { page->fetch_add(1); }) {}

void PageWorkQueue::run(FileWork work, Responder responder, WorkKind kind) {
  m_files.run_for_page(m_page, std::move(work), std::move(responder), kind);
}

}  // namespace brindlex::host
