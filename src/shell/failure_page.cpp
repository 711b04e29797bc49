#include "shell/failure_page.hpp"

#include <algorithm>
#include <array>

#include "bridge/origin.hpp"

namespace brindlex {
namespace {

bool is_unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

void append_encoded(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (is_unreserved(byte)) {
      out += c;
    } else {
      out += '%';
      out += hex[byte >> 4];
      out += hex[byte & 0x0F];
    }
  }
}

void append_parameter(std::string& url, std::string_view name, std::string_view value) {
  if (value.empty()) return;
  url += url.ends_with(failure_page_path) ? '?' : '&';
  url += name;
  url += '=';
  append_encoded(url, value);
}

}  // namespace

std::string failure_page_url(const FailurePage& page) {
  std::string url = std::string(embedded_root) + std::string(failure_page_path);
  append_parameter(url, "title", page.title);
  append_parameter(url, "reason", page.reason);
  append_parameter(url, "detail", page.detail);
  append_parameter(url, "address", page.address);
  append_parameter(url, "action", page.action);
  if (page.retry_in) {
    append_parameter(url, "retry_in", std::to_string(*page.retry_in));
    append_parameter(url, "countdown", page.countdown);
  }
  return url;
}

bool is_failure_page(std::string_view uri) {
  const std::string prefix = std::string(embedded_root) + std::string(failure_page_path);
  if (!uri.starts_with(prefix)) return false;
  uri.remove_prefix(prefix.size());
  return uri.empty() || uri.front() == '?' || uri.front() == '#';
}

int retry_delay_seconds(int failures_in_a_row) {
  static constexpr std::array delays{2, 4, 8, 15, 30, 60};
  const auto index = static_cast<std::size_t>(std::clamp(failures_in_a_row, 0, static_cast<int>(delays.size()) - 1));
  return delays[index];
}

FailurePage load_failure_page(const LoadFailure& failure, std::string address, int failures_in_a_row) {
  FailurePage page{failure.title, failure.reason, failure.detail, std::move(address), "Réessayer"};
  if (failure.retry_by_itself) {
    page.retry_in = retry_delay_seconds(failures_in_a_row);
    page.countdown = "Nouvel essai automatique dans";
  }
  return page;
}

}  // namespace brindlex
