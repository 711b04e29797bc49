#pragma once
// The engine's web process of a program under test, read from /proc.

#include <sys/types.h>

#include <optional>
#include <string>

namespace brindlex::integration {

// WebKit's web process among the program's descendants.
std::optional<pid_t> web_process_of(pid_t program);

// The value of `name` in the environment a process started with.
std::optional<std::string> environment_value(pid_t process, const std::string& name);

}  // namespace brindlex::integration
