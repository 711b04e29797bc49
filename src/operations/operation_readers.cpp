#include "operations/operation_readers.hpp"

#include <algorithm>
#include <cmath>

namespace brindlex {
namespace {

constexpr double largest_exact = 9007199254740992.0;  // 2^53

Argument<const nlohmann::json*> required(const OperationArguments& call, std::string_view key) {
  const auto member = find_argument(call.arguments, call.name, key);
  if (!member) return std::unexpected(member.error());
  if (*member == nullptr) return std::unexpected(missing_key_text(call.name, key));
  return *member;
}

}  // namespace

Argument<long long> integer(const OperationArguments& call, std::string_view key) {
  const auto member = required(call, key);
  if (!member) return std::unexpected(member.error());
  const auto& value = **member;
  if (value.is_number_integer()) {
    const auto number = value.get<long long>();
    if (number >= -static_cast<long long>(largest_exact) && number <= static_cast<long long>(largest_exact)) {
      return number;
    }
  } else if (value.is_number_unsigned()) {
    if (value.get<unsigned long long>() <= static_cast<unsigned long long>(largest_exact)) {
      return static_cast<long long>(value.get<unsigned long long>());
    }
  } else if (value.is_number_float()) {
    const double number = value.get<double>();
    if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) <= largest_exact) {
      return static_cast<long long>(number);
    }
  }
  return std::unexpected(type_mismatch_text(call.name, key, value, "an integer"));
}

Argument<bool> boolean(const OperationArguments& call, std::string_view key) {
  const auto member = required(call, key);
  if (!member) return std::unexpected(member.error());
  if (!(*member)->is_boolean()) return std::unexpected(type_mismatch_text(call.name, key, **member, "a boolean"));
  return (*member)->get<bool>();
}

Argument<std::optional<std::string>> nullable_string(const OperationArguments& call, std::string_view key) {
  const auto member = required(call, key);
  if (!member) return std::unexpected(member.error());
  if ((*member)->is_null()) return std::nullopt;
  if (!(*member)->is_string()) {
    return std::unexpected(type_mismatch_text(call.name, key, **member, "a string or null"));
  }
  return (*member)->get<std::string>();
}

Argument<std::vector<std::uint8_t>> byte_array(const OperationArguments& call, std::string_view key) {
  const auto member = required(call, key);
  if (!member) return std::unexpected(member.error());
  const auto& value = **member;
  const bool bytes = value.is_array() && std::ranges::all_of(value, [](const nlohmann::json& item) {
    return item.is_number_unsigned() && item.get<unsigned long long>() <= 255;
  });
  if (!bytes) return std::unexpected(type_mismatch_text(call.name, key, value, "an array of bytes"));
  std::vector<std::uint8_t> out;
  out.reserve(value.size());
  for (const auto& item : value) out.push_back(static_cast<std::uint8_t>(item.get<unsigned>()));
  return out;
}

}  // namespace brindlex
