#include "support/deadline.hpp"

#include <glib.h>

namespace brindlex::support {

std::chrono::milliseconds Deadline::remaining() const {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_at - std::chrono::steady_clock::now());
  return left.count() > 0 ? left : 0ms;
}

bool iterate_until(const std::function<bool()>& done, const Deadline& deadline) {
  GMainContext* context = g_main_context_default();
  while (!done()) {
    const auto left = deadline.remaining();
    if (left == 0ms) return done();
    // A blocking iteration wakes up for any source; this timer makes sure
    // it also wakes up when the deadline passes.
    bool woke = false;
    const guint timer = g_timeout_add(
        static_cast<guint>(left.count()) + 1,
        [](gpointer flag) {
          *static_cast<bool*>(flag) = true;
          return G_SOURCE_REMOVE;
        },
        &woke);
    g_main_context_iteration(context, TRUE);
    if (!woke) g_source_remove(timer);
  }
  return true;
}

}  // namespace brindlex::support
