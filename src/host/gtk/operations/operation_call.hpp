#pragma once
// What one host operation of this host receives: its arguments (read as
// every host reads them), the caller, the window's services and the answer.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "bridge/access_policy.hpp"
#include "operations/operation_arguments.hpp"
#include "base/arguments.hpp"
#include "bridge/responder.hpp"
#include "desktop/file_dialog.hpp"
#include "host/gtk/bridge/event_hub.hpp"
#include "host/gtk/bridge/image_table.hpp"

namespace brindlex::host {

class MenuHost;
class TrayIcons;

struct HostServices {
  GtkWindow* window = nullptr;
  WebKitWebView* web_view = nullptr;
  FileDialogs& dialogs;
  EventHub& events;
  ImageTable& images;
  // Owned by the host operations, which set them.
  MenuHost* menus = nullptr;
  TrayIcons* trays = nullptr;
};

struct OperationCall : OperationArguments {
  PageClass caller;
  HostServices& host;
  Responder responder;

  void answer(CommandResult result) { responder.answer(std::move(result)); }
};

using OperationFn = void (*)(OperationCall&);

struct Operation {
  std::string_view name;
  OperationFn run;
};

// Each facility's operations.
std::span<const Operation> app_operations();
std::span<const Operation> event_operations();
std::span<const Operation> image_operations();
std::span<const Operation> path_operations();
std::span<const Operation> window_operations();
std::span<const Operation> dialog_operations();
std::span<const Operation> opener_operations();
std::span<const Operation> menu_operations();
std::span<const Operation> tray_operations();

// Answers the call with the first failed argument, if any; true when the
// caller may go on.
template <typename T>
bool check(OperationCall& call, const Argument<T>& argument) {
  return brindlex::check(call.responder, argument);
}

}  // namespace brindlex::host
