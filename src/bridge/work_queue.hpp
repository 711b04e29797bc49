#pragma once
// Where file work runs: off the window's thread, one call after another in
// the order the calls arrived, so a page that writes and then reads without
// waiting reads what it wrote.

#include <functional>
#include <memory>

#include "base/command_result.hpp"
#include "bridge/responder.hpp"

namespace brindlex {

using FileWork = std::move_only_function<CommandResult()>;

// Reading work may be dropped unrun once its page has gone: nobody waits
// for its answer. Writing work never is: a save sent as its page leaves
// (from pagehide, or just before a reload) still lands.
enum class WorkKind { reading, writing };

// What a call's work needs before it may start and that is still coming:
// a file's content, posted in pieces.
class WorkInput {
 public:
  virtual ~WorkInput() = default;
  // Calls `settled` once, on the thread that owns the window, when the
  // input has all come or never will: at once if that is so already.
  virtual void when_settled(std::move_only_function<void()> settled) = 0;
};

class WorkQueue {
 public:
  virtual ~WorkQueue() = default;
  // Runs `work` after every call queued before it and answers `responder`
  // with its result on the thread that queued it.
  virtual void run(FileWork work, Responder responder, WorkKind kind) = 0;
  // As run(), once `input` has settled. Meanwhile the page's later calls
  // wait behind it, keeping their order; other pages' calls do not.
  virtual void run_after(std::shared_ptr<WorkInput> input, FileWork work, Responder responder, WorkKind kind) = 0;
};

// Runs the work at once, on the caller's thread: for tests and tools.
class ImmediateWorkQueue final : public WorkQueue {
 public:
  void run(FileWork work, Responder responder, WorkKind) override { responder.answer(work()); }
  void run_after(std::shared_ptr<WorkInput> input, FileWork work, Responder responder, WorkKind) override {
    input->when_settled([work = std::move(work), responder = std::move(responder)]() mutable {
      responder.answer(work());
    });
  }
};

}  // namespace brindlex
