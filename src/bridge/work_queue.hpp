#pragma once
// Where file work runs: off the window's thread. Calls are in lanes, one
// for each folder they touch (their place): within a lane one call after
// another in the order the calls arrived, so a page that writes and then
// reads without waiting reads what it wrote; lanes do not wait for each
// other, so one folder on a disk that hangs holds up its own calls only.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
// The place of a call about the file at `path`: its folder, as written.
// Taken from the text alone, since asking the system could itself hang.
std::string place_of_file(std::string_view path);
// The place of a call about the folder at `path` itself, the same text a
// file in it gives.
std::string place_of_folder(std::string_view path);

// What the page is told when a call has waited `waited` for its folder,
// `place`, which does not answer: a reading gives up; a save is not
// confirmed, and is still made if the folder answers in time.
std::string stuck_call_text(std::string_view place, WorkKind kind, std::chrono::seconds waited);
// What the page is told of a save that the program, closing, cannot wait
// for any longer.
std::string unfinished_save_text(std::string_view place);
// What the window, closing, says of the saves it waits for, or of those
// it could not wait for (`given_up`); empty when there are none.
std::string waiting_saves_text(const std::vector<std::string>& places, bool given_up);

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
  // Runs `work` after every call queued before it for the same `place`
  // and answers `responder` with its result on the thread that queued it.
  // Calls with no place share one lane.
  virtual void run(FileWork work, Responder responder, WorkKind kind, std::string place = {}) = 0;
  // As run(), once `input` has settled. Meanwhile the page's later calls
  // wait behind it, keeping their order; other pages' calls do not.
  virtual void run_after(std::shared_ptr<WorkInput> input, FileWork work, Responder responder, WorkKind kind,
                         std::string place = {}) = 0;
};

// Runs the work at once, on the caller's thread: for tests and tools.
class ImmediateWorkQueue final : public WorkQueue {
 public:
  void run(FileWork work, Responder responder, WorkKind, std::string = {}) override { responder.answer(work()); }
  void run_after(std::shared_ptr<WorkInput> input, FileWork work, Responder responder, WorkKind,
                 std::string = {}) override {
    input->when_settled([work = std::move(work), responder = std::move(responder)]() mutable {
      responder.answer(work());
    });
  }
};

}  // namespace brindlex
