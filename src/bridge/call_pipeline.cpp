#include "bridge/call_pipeline.hpp"

#include "base/utf8.hpp"
#include "bridge/access_policy.hpp"
#include "bridge/wire_format.hpp"

namespace brindlex {
namespace {

// A name as failure texts may echo it: at most echoed_name_limit bytes,
// cut on a character boundary.
std::string echoed_name(std::string_view name) {
  if (name.size() <= echoed_name_limit) return std::string(name);
  std::size_t cut = echoed_name_limit;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  return std::string(name.substr(0, cut)) + "…";
}

std::expected<CallArguments, std::string> arguments_of(const WireCall& call, std::string_view name,
                                                       const ArgumentLimits& limits) {
  if (call.bytes_payload) return BytesPayload{};
  auto parsed = parse_call_arguments(call.arguments_text, name, limits);
  if (!parsed) return std::unexpected(std::move(parsed.error()));
  return CallArguments(std::move(*parsed));
}

}  // namespace

void CallPipeline::handle(std::string_view message, Responder responder) {
  auto call = decode_wire_call(message);
  if (!call) return responder.answer(command_failure(std::move(call.error())));
  if (!call->name.is_string()) {
    return responder.answer(command_failure("invalid command name: " + describe_type_mismatch(call->name)));
  }
  const std::string& name = call->name.get_ref<const std::string&>();

  const PageClass caller =
      classify_caller(call->frame_origin, call->top_frame, call->top_frame ? "" : m_callers.top_address(),
                      m_callers.trusted_server);
  const Decision decision = decide(name, main_window_label, caller);
  if (decision == Decision::refuse) return responder.answer(command_failure(refusal_text(echoed_name(name))));

  if (decision == Decision::host_operation) {
    auto arguments = arguments_of(*call, name, host_operation_argument_limits);
    if (!arguments) return responder.answer(command_failure(std::move(arguments.error())));
    return m_operations.run(name, *arguments, caller, std::move(responder));
  }

  const CommandSpec* command = find_command(name);
  if (command == nullptr) return responder.answer(command_failure(not_found_text(echoed_name(name))));
  // Commands without page arguments answer whatever accompanies them.
  CallArguments arguments = nlohmann::json::object();
  if (command->takes_arguments) {
    auto parsed = arguments_of(*call, name, command_argument_limits);
    if (!parsed) return responder.answer(command_failure(std::move(parsed.error())));
    arguments = std::move(*parsed);
  }
  run_command(*command, std::move(arguments), std::move(responder), m_commands);
}

}  // namespace brindlex
