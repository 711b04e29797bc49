#pragma once
// One call from a page, from the wire to the answer:
//   decode the header → classify the caller and decide → parse the
//   arguments within their limits (only once allowed, only when the
//   command takes any) → command table or host operation → reply.
// Large results, and a large argument sent apart, travel by transfer
// (transfer_tickets.hpp), for allowed calls only.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/command_table.hpp"
#include "bridge/host_operations.hpp"
#include "bridge/origin.hpp"
#include "bridge/responder.hpp"
#include "bridge/result_push.hpp"
#include "bridge/transfer_tickets.hpp"
#include "bridge/wire_format.hpp"

namespace brindlex {

// What the policy needs to know about the window, from the host.
struct CallerContext {
  std::optional<Origin> trusted_server;
  // The origin of the document the window has committed as its top, as
  // the engine reads its address; nothing while there is none.
  std::function<std::optional<Origin>()> committed_top;
  // Counts the top documents the window has held; a large result is
  // dropped, with no ticket and no push, when the count has moved on
  // between the call and its answer: the document that asked has gone.
  // Without it, results are never dropped.
  std::function<unsigned()> page_generation = {};
};

// Sends one reply text (see wire_format.hpp) to the calling frame.
using ReplySink = std::move_only_function<void(std::string reply)>;

class CallPipeline {
 public:
  // Without `transfers`, every reply goes by the message path and no
  // argument may come apart; without `push`, large results are fetched by
  // the page. Both must outlive every answer.
  CallPipeline(CallerContext callers, CommandContext commands, HostOperations& operations,
               TransferTickets* transfers = nullptr, ResultPush* push = nullptr)
      : m_callers(std::move(callers)),
        m_commands(commands),
        m_operations(operations),
        m_transfers(transfers),
        m_push(push) {}

  // Answers exactly once through `reply`, now or later.
  void handle(std::string_view message, ReplySink reply);
  // The same, for a message already decoded (or found malformed).
  void handle(std::expected<WireCall, std::string> call, ReplySink reply);

 private:
  Responder responder_for(const WireCall& call, ReplySink reply);
  void handle_upload(const WireCall& call, const std::string& name, const CommandSpec& command, ReplySink reply);

  CallerContext m_callers;
  CommandContext m_commands;
  HostOperations& m_operations;
  TransferTickets* m_transfers;
  ResultPush* m_push;
};

// Names longer than this are echoed in failure texts only in part.
inline constexpr std::size_t echoed_name_limit = 128;

// The largest argument that may come apart: a whole file (see
// call_limits.hpp for the arguments that come with the call).
inline constexpr ArgumentLimits command_argument_limits{std::size_t{1} << 30, 64};
inline constexpr ArgumentLimits host_operation_argument_limits{std::size_t{16} << 20, 64};

// How long a call whose argument comes apart waits for it on the file
// queue: a little past the ticket's life, by which time it has expired.
inline constexpr std::chrono::milliseconds upload_patience = TransferTickets::lifetime + std::chrono::seconds(5);

}  // namespace brindlex
