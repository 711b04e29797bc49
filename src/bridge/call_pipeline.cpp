#include "bridge/call_pipeline.hpp"

#include "base/utf8.hpp"
#include "bridge/access_policy.hpp"
#include "bridge/call_limits.hpp"
#include "bridge/wire_format.hpp"

namespace brindlex {
namespace {

// A name as failure texts may echo it: at most echoed_name_limit bytes,
// cut on a character boundary.
std::string echoed_name(std::string_view name) {
  // When the first byte left out is a continuation byte, the cut moves back to the start of that
  // character. If a two-byte character has its second byte at the limit, the cut lands one byte
  // earlier and drops it whole. The index is in range because the name is longer than the limit.
  if (name.size() <= echoed_name_limit) return std::string(name);
  std::size_t cut = echoed_name_limit;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  return std::string(name.substr(0, cut)) + "…";
}

std::expected<CallArguments, std::string> arguments_of(const WireCall& call, std::string_view name,
                                                       const ArgumentLimits& limits) {
  // A bytes payload has no argument text, so neither parsing nor the limits apply here.
  if (call.bytes_payload) return BytesPayload{};
  auto parsed = parse_call_arguments(call.arguments_text, name, limits);
  if (!parsed) return std::unexpected(std::move(parsed.error()));
  return CallArguments(std::move(*parsed));
}

// Refusals and other answers given before any work: short, never a transfer.
void answer_now(ReplySink& reply, const CommandResult& result) {
  std::string text;
  encode_reply(text, result);
  reply(std::move(text));
}

}  // namespace

Responder CallPipeline::responder_for(const WireCall& call, ReplySink reply) {
  if (m_transfers == nullptr) {
    return Responder([reply = std::move(reply)](PreparedReply prepared) mutable { reply(std::move(prepared.text)); });
  }
  // Only the top document can be pushed into; a frame fetches.
  ResultPush* push = call.top_frame ? m_push : nullptr;
  const auto& generation = m_callers.page_generation;
  return Responder(
      [transfers = m_transfers, push, origin = call.frame_origin, reply = std::move(reply), generation,
       asked_in = generation ? generation() : 0u](PreparedReply prepared) mutable {
        if (prepared.kind == PreparedReply::Kind::answer) return reply(std::move(prepared.text));
        if (generation && generation() != asked_in) {
          return answer_now(reply, command_failure(TransferTickets::page_left_text));
        }
        if (!transfers->can_hold(prepared.text.size())) {
          return answer_now(reply, command_failure(TransferTickets::too_much_held_text));
        }
        const auto kind = prepared.kind;
        const bool pushed = push != nullptr && prepared.pushable;
        const std::string address = transfers->issue_download(origin, std::move(prepared));
        reply(transfer_reply(kind, address, pushed));
        if (pushed) push->push(address);
      },
      transfer_threshold);
}

void CallPipeline::handle(std::string_view message, ReplySink reply) {
  handle(decode_wire_call(message), std::move(reply));
}

void CallPipeline::handle(std::expected<WireCall, std::string> call, ReplySink reply) {
  if (!call) return answer_now(reply, command_failure(std::move(call.error())));
  if (!call->name.is_string()) {
    return answer_now(reply, command_failure("invalid command name: " + describe_type_mismatch(call->name)));
  }
  const std::string& name = call->name.get_ref<const std::string&>();

  const PageClass caller = classify_caller(CallerFrame{call->frame_origin, call->ancestor_origins},
                                           m_callers.committed_top(), m_callers.trusted_server);
  const Decision decision = decide(name, main_window_label, caller);
  if (decision == Decision::refuse) return answer_now(reply, command_failure(refusal_text(echoed_name(name))));

  const CommandSpec* command = decision == Decision::command_table ? find_command(name) : nullptr;
  if (decision == Decision::command_table && command == nullptr) {
    return answer_now(reply, command_failure(not_found_text(echoed_name(name))));
  }
  if (call->upload_key) {
    const bool may_come_apart = command != nullptr && command->upload_argument == *call->upload_key;
    // A window without transfers (a popup, a window no longer known)
    // takes the argument in the call itself.
    if (may_come_apart && m_transfers == nullptr) return reply(std::string(send_whole_reply));
    if (!may_come_apart) {
      return answer_now(reply, command_failure(invalid_args_text(
                                   echoed_name(name), "no argument `" + echoed_name(*call->upload_key) +
                                                          "` of this call can be sent apart")));
    }
    return handle_upload(*call, name, *command, std::move(reply));
  }

  Responder responder = responder_for(*call, std::move(reply));
  if (decision == Decision::host_operation) {
    auto arguments = arguments_of(*call, name, argument_limits_for(name));
    if (!arguments) return responder.answer(command_failure(std::move(arguments.error())));
    return m_operations.run(name, *arguments, caller, std::move(responder));
  }

  // Commands without page arguments answer whatever accompanies them.
  CallArguments arguments = nlohmann::json::object();
  if (command->takes_arguments) {
    auto parsed = arguments_of(*call, name, argument_limits_for(name));
    if (!parsed) return responder.answer(command_failure(std::move(parsed.error())));
    arguments = std::move(*parsed);
  }
  run_command(*command, std::move(arguments), std::move(responder), m_commands);
}

void CallPipeline::handle_upload(const WireCall& call, const std::string& name, const CommandSpec& command,
                                 ReplySink reply) {
  auto arguments = arguments_of(call, name, argument_limits_for(name));
  if (!arguments) return answer_now(reply, command_failure(std::move(arguments.error())));

  auto upload =
      std::make_shared<ArgumentUpload>(name, *call.upload_key, command_argument_limits.max_bytes, upload_patience);
  // The command's answer goes back as the upload's response.
  run_command(command, std::move(*arguments),
              Responder([upload](PreparedReply prepared) { upload->answer(std::move(prepared.text)); }), m_commands,
              upload);
  // A failure found before any work was queued needs no upload.
  if (auto early = upload->take_answer()) return reply(std::move(*early));
  reply(upload_reply(m_transfers->issue_upload(call.frame_origin, std::move(upload))));
}

}  // namespace brindlex
