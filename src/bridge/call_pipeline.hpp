#pragma once
// One call from a page, from the wire to the answer:
//   decode the header → classify the caller and decide → parse the
//   arguments within their limits (only once allowed, only when the
//   command takes any) → command table or host operation → reply.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/command_table.hpp"
#include "bridge/host_operations.hpp"
#include "bridge/origin.hpp"
#include "bridge/responder.hpp"
#include "bridge/wire_format.hpp"

namespace brindlex {

// What the policy needs to know about the window, from the host.
struct CallerContext {
  std::optional<Origin> trusted_server;
  // The address of the window's top document, asked only for sub-frames.
  std::function<std::string()> top_address;
};

class CallPipeline {
 public:
  CallPipeline(CallerContext callers, CommandContext commands, HostOperations& operations)
      : m_callers(std::move(callers)), m_commands(commands), m_operations(operations) {}

  // Answers exactly once through `responder`, now or later.
  void handle(std::string_view message, Responder responder);

 private:
  CallerContext m_callers;
  CommandContext m_commands;
  HostOperations& m_operations;
};

// Names longer than this are echoed in failure texts only in part.
inline constexpr std::size_t echoed_name_limit = 128;

// The file commands' arguments carry whole files.
inline constexpr ArgumentLimits command_argument_limits{std::size_t{1} << 30, 64};
inline constexpr ArgumentLimits host_operation_argument_limits{std::size_t{16} << 20, 64};

}  // namespace brindlex
