#pragma once
// The pages the window benchmarks load. Each reports to `POST /report` on
// its own origin with a JSON body whose "kind" says what it measured, or
// {"kind": "error", "message": ...} when something went wrong.

#include <cstddef>
#include <string>

namespace brindlex::bench::window::pages {

// Reports {"kind": "load"} at its load event, and nothing else.
std::string start_page();

// An application page as a real server sends it: uncacheable itself, it
// loads application_script() (about `bytes` of script, cacheable) and at its
// load event reports {"kind": "load", "origin": performance.timeOrigin,
// "timing": its navigation timing entry, "script": the script's own
// resource timing entry}; times are ms from the navigation's start.
std::string application_page();
std::string application_script(std::size_t bytes);
// A heavy application: about `bytes` of script, then a large canvas grid
// and a few thousand cells built from it; once its first frame is on
// screen the page reports when each step ended (its own signal of a
// first interactive screen).
std::string heavy_page();

// ?mode=ours|bare&path=P&count=N&rounds=R&warm=W: N sequential small calls
// (ours: dir_exists of P), R times after W warm-up calls, then N calls at
// once; reports {"kind": "calls", "times": [ms...], "sendMs"}, the last the
// time the page spent sending those N calls.
std::string calls_page();

// The large transfers, R rounds after W warm-up rounds, each timed in
// wall-clock ms; reports {"kind": ..., "rounds": [{ms, start, end}...]}.
//   read.html  ?mode=ours|bare&path=P&length=L   read the file P (L UTF-16
//              units)
//   write.html ?mode=ours|bare&path=P&size=S     write a text of S UTF-8
//              bytes (a table with accented text) to P
//   list.html  ?path=P&count=C                   list_dir of the folder P,
//              which holds C ".md" files (ours only)
std::string read_page();
std::string write_page();
std::string list_page();

}  // namespace brindlex::bench::window::pages
