#pragma once
// The file calls of one window's pages, on the program's one file queue.
// Each window (the main one, every popup) has its own: leaving a page
// drops the reads and listings it left waiting, never its writes, and
// never another window's calls. A write whose content is still arriving
// holds this window's later calls only.

#include <webkit2/webkit2.h>

#include <atomic>
#include <memory>

#include "work_queues/page_call_order.hpp"
#include "bridge/work_queue.hpp"
#include "host/gtk/bridge/file_work_queue.hpp"
#include "host/gtk/bridge/page_departure_watch.hpp"

namespace brindlex::host {

class PageWorkQueue final : public WorkQueue {
 public:
  // `files` must outlive the queue; `view` may go first.
  PageWorkQueue(FileWorkQueue& files, WebKitWebView* view);

  void run(FileWork work, Responder responder, WorkKind kind, std::string place = {}) override;
  void run_after(std::shared_ptr<WorkInput> input, FileWork work, Responder responder, WorkKind kind,
                 std::string place = {}) override;

 private:
  void page_left();

  FileWorkQueue& m_files;
  FileWorkQueue::PageGeneration m_page = std::make_shared<std::atomic<unsigned>>(0);
  PageCallOrder m_order;
  PageDepartureWatch m_departures;
};

}  // namespace brindlex::host
