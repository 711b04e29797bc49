#pragma once
// A call's input that the test lets arrive when it chooses.

#include <functional>
#include <utility>

#include "bridge/work_queue.hpp"

namespace brindlex::testing {

struct ArrivingInput : WorkInput {
  void when_settled(std::move_only_function<void()> settled) override {
    if (arrived) return settled();
    waiting = std::move(settled);
  }
  void arrive() {
    arrived = true;
    if (waiting) std::exchange(waiting, nullptr)();
  }
  bool arrived = false;
  std::move_only_function<void()> waiting;
};

}  // namespace brindlex::testing
