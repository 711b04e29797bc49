#pragma once
// The desktop's native file choosers (GtkFileChooserNative, so the
// desktop portal is used where one runs), shown without blocking the
// main loop: each call is answered when its own dialog closes.

#include "desktop/file_dialog.hpp"

namespace brindlex::host {

class GtkFileDialogs final : public FileDialogs {
 public:
  void show(DialogRequest request, std::move_only_function<void(DialogAnswer)> on_closed) override;
};

}  // namespace brindlex::host
