#pragma once
// Where file work runs: off the window's thread, one call after another in
// the order the calls arrived, so a page that writes and then reads without
// waiting reads what it wrote.

#include <functional>

#include "base/command_result.hpp"
#include "bridge/responder.hpp"

namespace brindlex {

using FileWork = std::move_only_function<CommandResult()>;

// Reading work may be dropped unrun once its page has gone: nobody waits
// for its answer. Writing work never is: a save sent as its page leaves
// (from pagehide, or just before a reload) still lands.
enum class WorkKind { reading, writing };

class WorkQueue {
 public:
  virtual ~WorkQueue() = default;
  // Runs `work` after every call queued before it and answers `responder`
  // with its result on the thread that queued it.
  virtual void run(FileWork work, Responder responder, WorkKind kind) = 0;
};

// Runs the work at once, on the caller's thread: for tests and tools.
class ImmediateWorkQueue final : public WorkQueue {
 public:
  void run(FileWork work, Responder responder, WorkKind) override { responder.answer(work()); }
};

}  // namespace brindlex
