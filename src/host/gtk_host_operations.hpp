/*
 * Declares the GTK side of the host operations, which keeps the services given at construction for
 * the operations it runs.
 */
#pragma once

#include "host/host_operations.hpp"
#include "host/operations/operation_call.hpp"

namespace brindlex::host {

class GtkHostOperations final : public HostOperations {
 public:
  explicit GtkHostOperations(HostServices services) : m_services(services) {}

  void run(std::string_view name, const CallArguments& arguments, PageClass caller, Responder responder) override;

 private:
  HostServices m_services;
};

}  // namespace brindlex::host
