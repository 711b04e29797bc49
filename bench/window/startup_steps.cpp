/*
 * Turns the log of one launch into a list of labelled times since exec. Small predicates test an
 * event's head, find returns the first event with the right name that passes, and add appends its
 * time. The steps stand in the order of the calls below and are not sorted by time.
 */
#include "startup_steps.hpp"

#include <algorithm>
#include <functional>
#include <string_view>

namespace brindlex::bench::window {

Steps startup_steps(const std::vector<TimingEvent>& events, double exec_wall_ms, std::optional<double> server_asked_ms,
                    double loaded_ms) {
  const auto find = [&](std::string_view name, const std::function<bool(std::string_view)>& head) {
    // The first match in log order wins, so a later event of the same kind is not seen.
    return std::find_if(events.begin(), events.end(),
                        [&](const TimingEvent& event) { return event.name == name && head(event.head); });
  };
  const auto any = [](std::string_view) { return true; };
  const auto named = [](std::string_view part) {
    // part is captured by value because the parameter is gone when find calls the predicate.
    return [part](std::string_view head) { return head.find(part) != std::string_view::npos; };
  };
  const auto web = [](std::string_view head) { return head.starts_with("http:") || head.starts_with("https:"); };
  const auto own = [](std::string_view head) { return head.starts_with("brindlex:"); };

  Steps steps;
  const auto add = [&](const char* label, std::vector<TimingEvent>::const_iterator event, bool at_end) {
    // Log times are wall clock: with exec at 5000 ms, an event ending at 5120 ms gives 120.
    if (event != events.end()) steps.emplace_back(label, (at_end ? event->end_ms : event->start_ms) - exec_wall_ms);
  };
  // The first process to load the library is the window's own.
  add("libraries loaded, main() about to run", find("process_start", any), false);
  add("toolkit initialised (gtk_init)", find("gtk_init", any), true);
  add("network process started", find("spawn", named("WebKitNetworkProcess")), true);
  add("first page asked of the view", find("load_uri", any), false);
  add("web process started (through the sandbox)", find("spawn", named("WebKitWebProcess")), true);
  add("window shown", find("show_all", any), true);
  // Kept for the hand-off below, whose search begins here so as to pass over the load_started of
  // the loader page itself.
  const auto loader = find("load_committed", own);
  add("loader page committed", loader, false);
  add("loader page loaded (its load event has run)", find("load_finished", own), false);
  // The view's next load after its loader page, or its first without one:
  // the engine names it by the address it leaves.
  add("hand-off: navigation to the server begins",
      std::find_if(loader == events.end() ? events.begin() : loader, events.end(),
                   [](const TimingEvent& event) { return event.name == "load_started"; }),
      false);
  // This time and loaded_ms already count from exec, so nothing is subtracted.
  if (server_asked_ms) steps.emplace_back("the server is asked for the page", *server_asked_ms);
  add("server page committed", find("load_committed", web), false);
  steps.emplace_back("its load event reported", loaded_ms);
  return steps;
}

}  // namespace brindlex::bench::window
