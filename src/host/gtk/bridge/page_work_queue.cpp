/*
 * Passes a page's file calls through an ordering step to the shared file queue, each with the page
 * generation, which rises when the page is left.
 */
#include "host/gtk/bridge/page_work_queue.hpp"

namespace brindlex::host {

PageWorkQueue::PageWorkQueue(FileWorkQueue& files, WebKitWebView* view)
    : m_files(files),
      m_order([this](FileWork work, Responder responder, WorkKind kind, std::string place) {
        // Runs when the order releases a call, possibly later than run; m_page is declared before
        // m_order and so already exists.
        m_files.run_for_page(m_page, std::move(work), std::move(responder), kind, std::move(place));
      }),
      m_departures(view, [this] { page_left(); }) {}

void PageWorkQueue::run(FileWork work, Responder responder, WorkKind kind, std::string place) {
  m_order.add(std::move(work), std::move(responder), kind, nullptr, std::move(place));
}

void PageWorkQueue::run_after(std::shared_ptr<WorkInput> input, FileWork work, Responder responder, WorkKind kind,
                              std::string place) {
  m_order.add(std::move(work), std::move(responder), kind, std::move(input), std::move(place));
}

void PageWorkQueue::page_left() {
  // Raised before the order is told.
  m_page->fetch_add(1);
  m_order.page_left(FileWorkQueue::dropped_text);
}

}  // namespace brindlex::host
