#pragma once
// Where file work runs: off the window's thread, one call after another in
// the order the calls arrived, so a page that writes and then reads without
// waiting reads what it wrote.

#include <functional>

#include "base/command_result.hpp"
#include "bridge/responder.hpp"

namespace brindlex {

using FileWork = std::move_only_function<CommandResult()>;

class WorkQueue {
 public:
  virtual ~WorkQueue() = default;
  // Runs `work` after every call queued before it and answers `responder`
  // with its result on the thread that queued it.
  virtual void run(FileWork work, Responder responder) = 0;
};

// Runs the work at once, on the caller's thread: for tests and tools.
class ImmediateWorkQueue final : public WorkQueue {
 public:
  void run(FileWork work, Responder responder) override { responder.answer(work()); }
};

}  // namespace brindlex
