#pragma once
// What every command answers: one JSON value, or the failure text that
// rejects the page's promise as a plain string.

#include <expected>
#include <string>

#include <nlohmann/json.hpp>

namespace brindlex {

using CommandResult = std::expected<nlohmann::json, std::string>;

inline std::unexpected<std::string> command_failure(std::string text) { return std::unexpected(std::move(text)); }

}  // namespace brindlex
