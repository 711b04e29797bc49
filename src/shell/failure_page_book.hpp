#pragma once
// The failure pages the window has shown lately, each at an address that
// names it by an id no page can guess:
// brindlex://localhost/failure.html?page=<id>. The page is served with
// what was filed here, so no other page can dress it up with texts and a
// destination of its own by making up its address.

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "shell/failure_page.hpp"

namespace brindlex {

class FailurePageBook {
 public:
  // Enough for going back through the history of a run of failures; the
  // oldest is dropped beyond that.
  static constexpr std::size_t kept = 32;
  // 128 bits from the kernel's generator.
  static constexpr std::size_t id_bytes = 16;

  // Files `page` and answers the address that shows it.
  std::string file(FailurePage page);

  // The page filed at `address` (whatever follows a '#' aside); nothing
  // for an address this book did not give out or no longer keeps.
  std::optional<FailurePage> find(std::string_view address) const;

 private:
  struct Filed {
    std::string address;
    FailurePage page;
  };
  std::deque<Filed> m_filed;
};

}  // namespace brindlex
