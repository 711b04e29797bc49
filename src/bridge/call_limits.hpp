#pragma once
// How large the arguments of each call may be. The program's own process
// copies and parses what a page sends: only the command that writes a
// whole file takes a whole file, the host operations (pictures among
// them) what a picture needs, and every other command paths and names.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/origin.hpp"
#include "bridge/wire_format.hpp"

namespace brindlex {

inline constexpr std::size_t small_arguments_bytes = std::size_t{1} << 20;
inline constexpr std::size_t file_content_bytes = std::size_t{1} << 30;
inline constexpr std::size_t host_operation_bytes = std::size_t{16} << 20;
inline constexpr std::size_t argument_depth_limit = 64;

// The limits on the arguments' JSON text of the call `name`.
ArgumentLimits argument_limits_for(std::string_view name);

// What the relay in every frame is told when it is placed, as a JSON
// object: the origins whose documents may call at all (the embedded origin
// and the trusted server's), and the size each call's message may reach
// ({"origins": [...], "limits": {command: bytes}, "host_operations":
// bytes, "otherwise": bytes, "headers": bytes}). A
// document that cannot qualify is answered in its own process, and an
// oversized message never leaves it.
std::string relay_settings(const std::optional<Origin>& trusted_server);

}  // namespace brindlex
