#pragma once
// Ownership of one COM interface reference: released when the owner goes.
// MinGW has no WRL, so this stands in for its ComPtr.

#include <unknwn.h>

#include <memory>

namespace brindlex::windows {

struct ComReleaser {
  void operator()(IUnknown* object) const { object->Release(); }
};

template <typename Interface>
using ComPtr = std::unique_ptr<Interface, ComReleaser>;

// Takes over the reference that `create` writes into its out-parameter.
template <typename Interface, typename Create>
ComPtr<Interface> com_take(Create&& create) {
  Interface* raw = nullptr;
  if (FAILED(create(&raw))) return nullptr;
  return ComPtr<Interface>(raw);
}

// A reference of one's own to an object lent by someone else (an argument
// of a callback, an element being stored): counted now, released by the
// owner.
template <typename Interface>
ComPtr<Interface> com_share(Interface* object) {
  if (object != nullptr) object->AddRef();
  return ComPtr<Interface>(object);
}

}  // namespace brindlex::windows
