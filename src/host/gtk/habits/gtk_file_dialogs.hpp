#pragma once
// The desktop's native file choosers (GtkFileChooserNative, so the
// desktop portal is used where one runs), shown without blocking the
// main loop: each call is answered when its own dialog closes.

#include <gtk/gtk.h>

#include "desktop/file_dialog.hpp"

namespace brindlex::host {

// A native chooser set up from the request (kind, filters, suggested
// name), not yet shown; the caller owns the returned reference.
GtkFileChooserNative* create_file_chooser(const DialogRequest& request);

class GtkFileDialogs final : public FileDialogs {
 public:
  void show(DialogRequest request, std::move_only_function<void(DialogAnswer)> on_closed) override;
};

}  // namespace brindlex::host
