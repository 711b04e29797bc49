/*
 * Classifies the caller of a page call, lets the policy choose between refusal, host operation and
 * command table, and passes the responder along that branch.
 */
#include "host/call_router.hpp"

#include "app/access_policy.hpp"

namespace brindlex::host {

void CallRouter::route(PageCall call, Responder responder) {
  // A top frame is judged without asking for the top address.
  const PageClass caller =
      classify_caller(call.frame_origin, call.top_frame, call.top_frame ? "" : m_top_address(), m_trusted_server);
  switch (decide(call.name, main_window_label, caller)) {
    case Decision::refuse:
      responder.answer(command_failure(refusal_text(call.name)));
      return;
    case Decision::host_operation:
      m_operations.run(call.name, call.arguments, caller, std::move(responder));
      return;
    case Decision::command_table: {
      // Copied first, because the not-found answer needs the name after call.name is moved.
      std::string name = call.name;
      Invocation invocation{std::move(call.name), std::move(call.arguments), std::move(responder)};
      if (!handle_command(std::move(invocation), m_commands)) {
        invocation.responder.answer(command_failure(not_found_text(name)));
      }
      return;
    }
  }
}

}  // namespace brindlex::host
