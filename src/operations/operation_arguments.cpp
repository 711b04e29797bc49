#include "operations/operation_arguments.hpp"

#include <cmath>
#include <cstdint>

namespace brindlex {

Argument<std::string> OperationArguments::string(std::string_view key) const {
  return decode_string_argument(arguments, name, key);
}

Argument<const nlohmann::json*> OperationArguments::optional_value(std::string_view key) const {
  auto member = find_argument(arguments, name, key);
  // An explicit null counts as absent for optional arguments.
  if (member && *member != nullptr && (*member)->is_null()) return nullptr;
  return member;
}

Argument<std::optional<std::string>> OperationArguments::optional_string(std::string_view key) const {
  const auto member = optional_value(key);
  if (!member) return std::unexpected(member.error());
  if (*member == nullptr) return std::nullopt;
  if (!(*member)->is_string()) return std::unexpected(type_mismatch_text(name, key, **member, "a string"));
  return (*member)->get<std::string>();
}

Argument<bool> OperationArguments::optional_bool(std::string_view key, bool fallback) const {
  const auto member = optional_value(key);
  if (!member) return std::unexpected(member.error());
  if (*member == nullptr) return fallback;
  if (!(*member)->is_boolean()) return std::unexpected(type_mismatch_text(name, key, **member, "a boolean"));
  return (*member)->get<bool>();
}

Argument<double> OperationArguments::number(std::string_view key) const {
  const auto member = find_argument(arguments, name, key);
  if (!member) return std::unexpected(member.error());
  if (*member == nullptr) return std::unexpected(missing_key_text(name, key));
  if (!(*member)->is_number()) return std::unexpected(type_mismatch_text(name, key, **member, "a number"));
  return (*member)->get<double>();
}

Argument<int> OperationArguments::integer(std::string_view key, int minimum, int maximum) const {
  const std::string expected =
      "an integer from " + std::to_string(minimum) + " to " + std::to_string(maximum);
  const auto member = find_argument(arguments, name, key);
  if (!member) return std::unexpected(member.error());
  if (*member == nullptr) return std::unexpected(missing_key_text(name, key));
  const nlohmann::json& value = **member;
  if (value.is_number_integer()) {
    // Both signed and unsigned storage read as 64-bit before the range check.
    const auto whole = value.is_number_unsigned() ? static_cast<long double>(value.get<std::uint64_t>())
                                                  : static_cast<long double>(value.get<std::int64_t>());
    if (whole >= minimum && whole <= maximum) return static_cast<int>(whole);
  } else if (value.is_number_float()) {
    const double number = value.get<double>();
    if (std::isfinite(number) && std::trunc(number) == number && number >= minimum && number <= maximum) {
      return static_cast<int>(number);
    }
  }
  return std::unexpected(type_mismatch_text(name, key, value, expected));
}

}  // namespace brindlex
