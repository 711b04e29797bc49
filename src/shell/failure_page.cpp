#include "shell/failure_page.hpp"

#include <algorithm>
#include <array>

#include "pages/loader_address.hpp"
#include "bridge/origin.hpp"

namespace brindlex {
namespace {

constexpr std::array retry_delays{2, 4, 8, 15, 30, 60};

}  // namespace

bool is_failure_page(std::string_view uri) {
  const std::string prefix = std::string(embedded_root) + std::string(failure_page_path);
  if (!uri.starts_with(prefix)) return false;
  uri.remove_prefix(prefix.size());
  // What follows the path must end it, so "/failure.html?page=1" matches and "/failure.htmlx" does
  // not.
  return uri.empty() || uri.front() == '?' || uri.front() == '#';
}

void write_failure_page(std::string& html, const FailurePage& page) {
  const nlohmann::json data{
      {"title", page.title},
      {"reason", page.reason},
      {"detail", page.detail},
      {"address", page.address},
      {"action", page.action},
      {"retry_in", page.retry_in ? nlohmann::json(*page.retry_in) : nlohmann::json()},
      {"retry_then", page.retry_then},
      {"countdown", page.countdown},
  };
  write_script_slots(html, failure_page_slot, script_literal(data));
}

int retry_delay_seconds(int failures_in_a_row) {
  const auto index =
      static_cast<std::size_t>(std::clamp(failures_in_a_row, 0, static_cast<int>(retry_delays.size()) - 1));
  return retry_delays[index];
}

FailurePage load_failure_page(const LoadFailure& failure, std::string address, int failures_in_a_row) {
  FailurePage page{failure.title, failure.reason, failure.detail, std::move(address), "Réessayer"};
  if (failure.retry_by_itself) {
    page.retry_in = retry_delay_seconds(failures_in_a_row);
    for (int later = std::max(failures_in_a_row, 0) + 1; later < static_cast<int>(retry_delays.size()); ++later) {
      page.retry_then.push_back(retry_delay_seconds(later));
    }
    page.countdown = "Nouvel essai automatique dans";
  }
  return page;
}

}  // namespace brindlex
