#pragma once
// The operations the host itself offers to pages (`host:<facility>|<op>`),
// carried out on GTK, WebKit and GLib. Reached only through the access
// policy, which has already checked the grant.

#include <string_view>

#include "app/access_policy.hpp"
#include "commands/arguments.hpp"
#include "commands/responder.hpp"

namespace brindlex::host {

class HostOperations {
 public:
  virtual ~HostOperations() = default;
  virtual void run(std::string_view name, const CallArguments& arguments, PageClass caller, Responder responder) = 0;
};

}  // namespace brindlex::host
