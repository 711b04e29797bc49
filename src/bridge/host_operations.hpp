#pragma once
// The operations the host itself offers to pages (`host:<facility>|<op>`).
// Reached only through the pipeline, after the access policy has checked
// the grant and the arguments were parsed within their limits.

#include <string_view>

#include "bridge/access_policy.hpp"
#include "base/arguments.hpp"
#include "bridge/responder.hpp"

namespace brindlex {

class HostOperations {
 public:
  virtual ~HostOperations() = default;
  virtual void run(std::string_view name, const CallArguments& arguments, PageClass caller, Responder responder) = 0;
};

}  // namespace brindlex
