/*
 * Keeps recent failure pages in a queue, oldest first, under random addresses: file adds one and
 * find looks it up by exact address.
 */
#include "shell/failure_page_book.hpp"

#include <algorithm>
#include <array>

#include "base/hex_text.hpp"
#include "base/random_bytes.hpp"
#include "bridge/origin.hpp"

namespace brindlex {

std::string FailurePageBook::file(FailurePage page) {
  std::array<std::byte, id_bytes> id{};
  fill_random_bytes(id);
  std::string address = std::string(embedded_root) + std::string(failure_page_path) + "?page=" + hex_text(id);
  // Dropped before adding, so the queue never exceeds `kept`.
  if (m_filed.size() == kept) m_filed.pop_front();
  m_filed.push_back({address, std::move(page)});
  return address;
}

std::optional<FailurePage> FailurePageBook::find(std::string_view address) const {
  // Without a '#', find gives npos and substr keeps the whole address.
  address = address.substr(0, address.find('#'));
  const auto filed = std::ranges::find(m_filed, address, &Filed::address);
  if (filed == m_filed.end()) return std::nullopt;
  return filed->page;
}

}  // namespace brindlex
