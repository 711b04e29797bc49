#pragma once
// The program's own page for a window that cannot show what it should
// (brindlex://localhost/failure.html). What it shows is written into its
// script as data when it is served, from the page the program filed (see
// failure_page_book.hpp), and the page sets it as text: nothing comes
// from the page's own address, and nothing from outside is ever read as
// markup.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/load_failure.hpp"

namespace brindlex {

inline constexpr std::string_view failure_page_path = "/failure.html";

// Where the page's script finds what to show: a script expression that
// reads as null, and so as "nothing to show", when nothing replaces it.
inline constexpr std::string_view failure_page_slot = "/*failure-page*/null";

struct FailurePage {
  std::string title;
  std::string reason;
  std::string detail{};
  std::string address{};         // what the button and the automatic retry load
  std::string action{};          // the button's label
  std::optional<int> retry_in{}; // seconds before trying `address` by itself
  std::string countdown{};       // the words that "<n> s…" follows meanwhile
  std::vector<int> retry_then{}; // the waits after a try the server did not answer; the last one repeats
};

bool is_failure_page(std::string_view uri);

// Writes `page` into the slot of `html`, as a literal that no text of it
// can break out of.
void write_failure_page(std::string& html, const FailurePage& page);

// The wait before the next automatic retry, growing with the failures in
// a row: a few seconds at first, a minute at most.
int retry_delay_seconds(int failures_in_a_row);

// The page for a load of `address` that failed, after `failures_in_a_row`
// earlier failures of the same address. The page asks the server in the
// background at each try and loads `address` only once it answers.
FailurePage load_failure_page(const LoadFailure& failure, std::string address, int failures_in_a_row);

}  // namespace brindlex
