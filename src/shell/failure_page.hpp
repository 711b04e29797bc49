#pragma once
// The program's own page for a window that cannot show what it should
// (brindlex://localhost/failure.html). Everything it shows travels in its
// query and the page sets it as text, so nothing from outside is ever
// read as markup.

#include <optional>
#include <string>
#include <string_view>

#include "shell/load_failure.hpp"

namespace brindlex {

inline constexpr std::string_view failure_page_path = "/failure.html";

struct FailurePage {
  std::string title;
  std::string reason;
  std::string detail{};
  std::string address{};         // what the button and the automatic retry load
  std::string action{};          // the button's label
  std::optional<int> retry_in{}; // seconds before loading `address` by itself
  std::string countdown{};       // the words that "<n> s…" follows meanwhile
};

std::string failure_page_url(const FailurePage& page);
bool is_failure_page(std::string_view uri);

// The wait before the next automatic retry, growing with the failures in
// a row: a few seconds at first, a minute at most.
int retry_delay_seconds(int failures_in_a_row);

// The page for a load of `address` that failed, after `failures_in_a_row`
// earlier failures of the same address.
FailurePage load_failure_page(const LoadFailure& failure, std::string address, int failures_in_a_row);

}  // namespace brindlex
