#include "bridge/call_limits.hpp"

#include <array>
#include <utility>

#include <nlohmann/json.hpp>

#include "bridge/access_policy.hpp"
#include "bridge/wire_format.hpp"

namespace brindlex {
namespace {

// The commands whose arguments are more than paths and names.
constexpr std::array<std::pair<std::string_view, std::size_t>, 1> large_commands{{
    {"write_text_file", file_content_bytes},
}};

}  // namespace

ArgumentLimits argument_limits_for(std::string_view name) {
  if (name.starts_with(host_operation_prefix)) return {host_operation_bytes, argument_depth_limit};
  for (const auto& [large, bytes] : large_commands) {
    if (name == large) return {bytes, argument_depth_limit};
  }
  return {small_arguments_bytes, argument_depth_limit};
}

std::string relay_settings(const std::optional<Origin>& trusted_server) {
  nlohmann::json origins = nlohmann::json::array({std::string(embedded_root)});
  if (trusted_server) origins.push_back(serialized_origin(*trusted_server));
  nlohmann::json limits = nlohmann::json::object();
  for (const auto& [name, bytes] : large_commands) limits[std::string(name)] = bytes;
  return nlohmann::json{{"origins", std::move(origins)},
                        {"limits", std::move(limits)},
                        {"host_operations", host_operation_bytes},
                        {"otherwise", small_arguments_bytes},
                        // The two header lines that come before the arguments.
                        {"headers", 2 * header_limit}}
      .dump();
}

}  // namespace brindlex
