#pragma once
// Which IID names an interface type. MinGW's __uuidof only knows the types
// its own headers declare with __CRT_UUID_DECL, so each interface the
// program implements or asks for is named once here or in webview2_sdk.hpp,
// from the IID_<Name> constant its header defines.

#include <unknwn.h>

#include "host/webview2/com/com_ptr.hpp"

namespace brindlex::windows {

// Left undefined: an interface nobody named fails to compile.
template <typename Interface>
struct InterfaceId;

template <typename Interface>
const IID& interface_id() {
  return InterfaceId<Interface>::get();
}

// Used inside namespace brindlex::windows.
#define BRINDLEX_COM_INTERFACE(Name)                 \
  template <>                                        \
  struct InterfaceId<Name> {                         \
    static const IID& get() { return IID_##Name; }   \
  }

BRINDLEX_COM_INTERFACE(IUnknown);

// The object's other interface, or nothing when it has none.
template <typename Interface>
ComPtr<Interface> com_query(IUnknown* object) {
  if (object == nullptr) return nullptr;
  return com_take<Interface>(
      [&](Interface** out) { return object->QueryInterface(interface_id<Interface>(), reinterpret_cast<void**>(out)); });
}

}  // namespace brindlex::windows
