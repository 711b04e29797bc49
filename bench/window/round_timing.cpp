/*
 * Explains single rounds of a benchmark from three records made alongside them: the timing
 * library's log, memory samples of the process tree and pings to the main loop. Each function
 * selects the entries that fall within a round's wall-clock start and end, so all the records must
 * share that clock, in milliseconds. Where a record has nothing for the round, the answer is an
 * empty list or NaN rather than zero, which would pass for a measurement.
 */
#include "round_timing.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <sstream>

namespace brindlex::bench::window {

// Keeps the order of the log, which steps_of searches forwards. A line with fewer than five
// readable fields is skipped. Splitting at blanks works because the writer turns spaces in the
// text into '_' and writes "-" when there is none.
std::vector<TimingEvent> parse_timing_log(const std::string& text) {
  std::vector<TimingEvent> events;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    TimingEvent event;
    long long start = 0;
    long long end = 0;
    if (fields >> event.name >> start >> end >> event.length >> event.head) {
      event.start_ms = static_cast<double>(start) / 1000.0;
      event.end_ms = static_cast<double>(end) / 1000.0;
      events.push_back(std::move(event));
    }
  }
  return events;
}

const char* transfer_name(Transfer transfer) {
  return transfer == Transfer::read ? "read" : transfer == Transfer::write ? "write" : "list";
}

// Splits a round into consecutive steps by following its events through the log. With a round from
// 1000 to 1050, the message read at 1002, the reply handed over at 1010 and the page's request at
// 1013, ours gives 2, 8, 3 and 37 ms, together 50.
Steps steps_of(Transfer transfer, bool ours, const Round& round, const std::vector<TimingEvent>& events) {
  // Looks at the first match alone: if that starts over 1 ms after the round's end it belongs to a
  // later round, and the event counts as not found.
  const auto after = [&](std::vector<TimingEvent>::const_iterator from, auto&& is) {
    auto found = std::find_if(from, events.end(), is);
    return found != events.end() && found->start_ms <= round.end + 1 ? found : events.end();
  };
  // The call's message: the first the handler read after the page made
  // the call. Ours begins with the relay's line, then the page's, of which
  // the log keeps the first few characters.
  const char* mark = transfer == Transfer::read ? "[\"read" : transfer == Transfer::write ? "[\"writ" : "[\"list";
  // The bare side's read is recognised by its exact message, its write by size: logged lengths
  // stop at 1 MiB, so reaching that value means at least that much.
  const auto call = after(events.begin(), [&](const TimingEvent& event) {
    return event.name == "to_string" && event.start_ms >= round.start - 2.0 &&
           (ours ? event.head.find(mark) != std::string::npos
                 : transfer == Transfer::read ? event.head == "read" : event.length >= (std::size_t{1} << 20));
  });
  if (call == events.end()) return {};
  const auto handed = after(call, [](const TimingEvent& event) { return event.name == "return_value"; });
  if (handed == events.end()) return {};
  Steps steps{{"page call -> native handler has the message", call->start_ms - round.start}};
  if (ours) {
    steps.emplace_back("native: the call until its reply is handed over", handed->end_ms - call->start_ms);
    const auto fetched = after(handed, [](const TimingEvent& event) { return event.name == "scheme_request"; });
    if (fetched != events.end()) {
      const bool upload = transfer == Transfer::write;
      steps.emplace_back(upload ? "reply -> the posted content reaches the native side"
                                : "reply -> the page asks for the transfer",
                         fetched->start_ms - handed->end_ms);
      steps.emplace_back(upload ? "-> written, answered, page resumes" : "-> the page has the result",
                         round.end - fetched->start_ms);
    } else {
      // No page request followed within the round, so the remainder is reported as one step.
      steps.emplace_back("-> the page has the result", round.end - handed->end_ms);
    }
  } else {
    if (transfer == Transfer::write) {
      steps.emplace_back("native: jsc_value_to_string (JS string -> UTF-8)", call->end_ms - call->start_ms);
      steps.emplace_back("native: write, fsync, reply handed over", handed->end_ms - call->end_ms);
    } else {
      // The size test passes over short strings made in between and finds the file's content.
      const auto made = after(call, [](const TimingEvent& event) {
        return event.name == "new_string" && event.length >= (std::size_t{1} << 20);
      });
      if (made != events.end()) {
        steps.emplace_back("native: file read", made->start_ms - call->start_ms);
        steps.emplace_back("native: jsc_value_new_string (UTF-8 -> JS string)", made->end_ms - made->start_ms);
        steps.emplace_back("native: webkit_script_message_reply_return_value", handed->end_ms - made->end_ms);
      }
    }
    steps.emplace_back("-> the page has the result", round.end - handed->end_ms);
  }
  steps.emplace_back("total as the page saw it", round.ms);
  return steps;
}

// Growth is the peak during the round less the last sample before it, so the timeline must be in
// time order. From 204800 KiB to a peak of 307200 KiB is 100 MiB.
double extra_memory_mib(const std::vector<MemorySample>& timeline, const Round& round) {
  std::optional<std::uint64_t> before;
  std::uint64_t peak = 0;
  for (const MemorySample& sample : timeline) {
    if (sample.wall_ms < round.start) before = sample.kib;
    // Until a little after the end: what the page does with the result
    // counts too.
    if (sample.wall_ms >= round.start && sample.wall_ms <= round.end + 100) peak = std::max(peak, sample.kib);
  }
  if (!before || peak == 0) return std::nan("");
  // The counts are unsigned, so a tree that shrank would wrap to a huge number without this
  // comparison.
  return peak > *before ? static_cast<double>(peak - *before) / 1024.0 : 0.0;
}

double longest_stall_ms(const std::vector<Ping>& pings, const Round& round) {
  double longest = std::nan("");
  for (const Ping& ping : pings) {
    if (ping.sent_wall_ms < round.start || ping.sent_wall_ms > round.end) continue;
    // A negative wait marks a ping without an answer; it counts as waiting until the round's end,
    // so a loop blocked throughout still shows up.
    const double waited = ping.waited_ms >= 0 ? ping.waited_ms : round.end - ping.sent_wall_ms;
    // The first wait has to replace the NaN explicitly, because std::max(NaN, x) returns the NaN.
    longest = std::isnan(longest) ? waited : std::max(longest, waited);
  }
  return longest;
}

}  // namespace brindlex::bench::window
