#pragma once
// The arguments of one host operation, read with the calling convention's
// failure texts. Shared by every host: the operations differ, the way a
// page's arguments are read does not.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "base/arguments.hpp"
#include "base/command_result.hpp"
#include "bridge/responder.hpp"

namespace brindlex {

template <typename T>
using Argument = std::expected<T, std::string>;

struct OperationArguments {
  std::string_view name;
  const CallArguments& arguments;

  Argument<std::string> string(std::string_view key) const;
  Argument<std::optional<std::string>> optional_string(std::string_view key) const;
  Argument<bool> optional_bool(std::string_view key, bool fallback) const;
  Argument<double> number(std::string_view key) const;
  // A whole number within [minimum, maximum]; anything else (a fraction,
  // a number out of range) fails before it is converted.
  Argument<int> integer(std::string_view key, int minimum, int maximum) const;
  Argument<const nlohmann::json*> optional_value(std::string_view key) const;
};

// Answers with the argument's failure, if it failed; true when the
// operation may go on.
template <typename T>
bool check(Responder& responder, const Argument<T>& argument) {
  if (argument) return true;
  responder.answer(command_failure(argument.error()));
  return false;
}

}  // namespace brindlex
