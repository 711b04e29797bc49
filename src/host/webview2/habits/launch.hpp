#pragma once
// Hands an address to the system's handler for its scheme (mail, phone,
// the browser). Never from inside one of the engine's handlers: the
// handler may show a dialog with a loop of its own, which the engine's
// threading model forbids there; callers post it to a later turn.

#include <windows.h>

#include <expected>
#include <string>

namespace brindlex::windows {

// Fails with the system's own words, in the user's language.
std::expected<void, std::string> launch_address(HWND owner, const std::string& address);

}  // namespace brindlex::windows
