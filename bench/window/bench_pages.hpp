#pragma once
// The pages the window benchmarks load. Each reports to `POST /report` on
// its own origin with a JSON body whose "kind" says what it measured, or
// {"kind": "error", "message": ...} when something went wrong.

#include <string>

namespace brindlex::bench::window::pages {

// Reports {"kind": "load"} at its load event, and nothing else.
std::string start_page();

// ?mode=ours|bare&count=N&rounds=R&warm=W: N sequential small calls, R
// times after W warm-up calls, then N calls at once; reports {"kind":
// "calls", "times": [ms...], "sendMs"}, the last the time the page spent
// sending those N calls.
std::string calls_page();

// ?mode=ours|bare&path=P&length=L&rounds=R&warm=W: reads the file P (L
// UTF-16 units) R times after W warm-up reads; reports {"kind": "read",
// "rounds": [{ms, start, replyEvent, end}...], "parseMs", "cloneMs"}, the
// times of a round in wall-clock ms, and the last two timed on the same
// text in the page alone.
std::string read_page();

}  // namespace brindlex::bench::window::pages
