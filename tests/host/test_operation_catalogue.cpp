// The grant table and the host's operations agree: every granted
// operation exists, and every operation the host carries out is granted
// to someone or refused on purpose.
#include <algorithm>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "bridge/access_policy.hpp"
#include "host/gtk/operations/gtk_host_operations.hpp"

namespace brindlex::host {
namespace {

// Carried out by the host but granted to no page, each for a reason.
const std::set<std::string_view> refused_on_purpose{};

std::set<std::string_view> granted_to_anyone() {
  std::set<std::string_view> granted;
  for (const PageClass page : {PageClass::embedded, PageClass::trusted_server, PageClass::other}) {
    for (const std::string_view name : granted_host_operations(page)) granted.insert(name);
  }
  return granted;
}

TEST(OperationCatalogue, EveryGrantedOperationExists) {
  const auto names = host_operation_names();
  const std::set<std::string_view> existing(names.begin(), names.end());
  for (const std::string_view name : granted_to_anyone()) EXPECT_TRUE(existing.contains(name)) << name;
}

TEST(OperationCatalogue, EveryOperationIsGrantedOrRefusedOnPurpose) {
  const auto granted = granted_to_anyone();
  for (const std::string_view name : host_operation_names()) {
    EXPECT_TRUE(granted.contains(name) || refused_on_purpose.contains(name)) << name;
  }
}

TEST(OperationCatalogue, NamesAreUnique) {
  auto names = host_operation_names();
  std::ranges::sort(names);
  EXPECT_EQ(std::ranges::adjacent_find(names), names.end());
}

}  // namespace
}  // namespace brindlex::host
