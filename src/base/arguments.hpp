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

// The member `key` of the argument object, or nullptr when it is absent.
// Fails only for a bytes payload, with the calling convention's text.
std::expected<const nlohmann::json*, std::string> find_argument(const CallArguments& arguments,
                                                                std::string_view command, std::string_view key);

std::string missing_key_text(std::string_view command, std::string_view key);

// "invalid args `key` for command `command`: expected <expected>, found ..."
std::string type_mismatch_text(std::string_view command, std::string_view key, const nlohmann::json& found,
                               std::string_view expected);

// "expected a string, found the number 5" and the like.
std::string describe_type_mismatch(const nlohmann::json& value, std::string_view expected = "a string");

}  // namespace brindlex
