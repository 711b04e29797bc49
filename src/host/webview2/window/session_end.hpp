#pragma once
// The session ends (log-off, shutdown, restart): after WM_ENDSESSION the
// process may be ended at any moment, so the saves already in the file
// queue are finished first, within a bound, while the window's loop keeps
// delivering their answers.

#include <chrono>

#include "work_queues/serial_work_queue.hpp"

namespace brindlex::windows {

// Long enough for a large save on a slow disk; the system shows the
// reason given with ShutdownBlockReasonCreate meanwhile.
inline constexpr std::chrono::seconds session_end_patience{20};

// Returns once `files` has nothing queued or running, or after `bound`;
// true when it emptied.
bool drain_before_session_end(const SerialWorkQueue& files, std::chrono::milliseconds bound);

}  // namespace brindlex::windows
