#pragma once
// Ownership of a GObject reference held by a support object beyond one
// scope (locals use g_autoptr).

#include <glib-object.h>

#include <memory>

namespace brindlex::support {

struct GObjectUnref {
  void operator()(gpointer object) const noexcept { g_object_unref(object); }
};
template <typename T>
using GOwned = std::unique_ptr<T, GObjectUnref>;

}  // namespace brindlex::support
