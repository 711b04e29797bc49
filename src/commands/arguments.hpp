#pragma once
// The page's arguments as the bridge delivers them, and decoding of one
// string argument with the calling convention's failure texts.

#include <expected>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

namespace brindlex {

// No command takes raw bytes: only the fact that the page sent some
// matters, for the failure text.
struct BytesPayload {};

using CallArguments = std::variant<nlohmann::json, BytesPayload>;

std::expected<std::string, std::string> decode_string_argument(const CallArguments& arguments,
                                                               std::string_view command, std::string_view key);

// "expected a string, found the number 5" and the like.
std::string describe_type_mismatch(const nlohmann::json& value);

}  // namespace brindlex
