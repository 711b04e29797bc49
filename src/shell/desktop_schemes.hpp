#pragma once
// What a window does with an address it is asked to go to: the engine
// shows web pages and the program's own; mail and telephone addresses
// belong to the desktop's handlers, and the page stays; anything else it
// could not show is not followed at all, so that no dead end replaces the
// application.

#include <string_view>

namespace brindlex {

enum class AddressKind {
  shown,       // http, https, the program's schemes, about:, data:, blob:, file:, javascript:
  desktop,     // mailto: and tel:
  unshowable,  // any other scheme
};

AddressKind address_kind(std::string_view address);

}  // namespace brindlex
