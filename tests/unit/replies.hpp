#pragma once
// Reads the bridge's reply texts back into results, for tests that look at
// what a page would receive.

#include <string_view>

#include <gtest/gtest.h>

#include "base/command_result.hpp"
#include "bridge/wire_format.hpp"

namespace brindlex::testing {

// A "1…" or "0…" reply as the result it carries.
inline CommandResult result_of_reply(std::string_view reply) {
  if (reply.empty() || (reply[0] != '1' && reply[0] != '0')) {
    ADD_FAILURE() << "not an answer: " << reply.substr(0, 80);
    return command_failure("(not an answer)");
  }
  auto value = nlohmann::json::parse(reply.substr(1));
  if (reply[0] == '1') return value;
  return command_failure(value.get<std::string>());
}

inline CommandResult result_of_reply(const PreparedReply& reply) {
  EXPECT_EQ(reply.kind, PreparedReply::Kind::answer) << "a transfer where an answer was expected";
  return result_of_reply(reply.text);
}

}  // namespace brindlex::testing
