#pragma once
// Page → policy → command table or host operation → reply.

#include <functional>
#include <optional>

#include "app/origin.hpp"
#include "commands/command_table.hpp"
#include "host/host_operations.hpp"
#include "host/page_call.hpp"

namespace brindlex::host {

class CallRouter {
 public:
  // `top_address` tells the address of the window's top document.
  CallRouter(std::optional<Origin> trusted_server, std::function<std::string()> top_address, CommandContext commands,
             HostOperations& operations)
      : m_trusted_server(std::move(trusted_server)),
        m_top_address(std::move(top_address)),
        m_commands(commands),
        m_operations(operations) {}

  void route(PageCall call, Responder responder);

 private:
  std::optional<Origin> m_trusted_server;
  std::function<std::string()> m_top_address;
  CommandContext m_commands;
  HostOperations& m_operations;
};

}  // namespace brindlex::host
