#pragma once

#include "host/host_operations.hpp"

namespace brindlex::host {

class GtkHostOperations final : public HostOperations {
 public:
  void run(std::string_view name, const CallArguments& arguments, PageClass caller, Responder responder) override;
};

}  // namespace brindlex::host
