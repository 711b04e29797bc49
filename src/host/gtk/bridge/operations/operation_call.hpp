#pragma once
// What one host operation receives, and the argument readers that answer
// with the calling convention's texts.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "bridge/access_policy.hpp"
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

template <typename T>
using Argument = std::expected<T, std::string>;

struct OperationCall {
  std::string_view name;
  const CallArguments& arguments;
  PageClass caller;
  HostServices& host;
  Responder responder;

  Argument<std::string> string(std::string_view key) const;
  Argument<std::optional<std::string>> optional_string(std::string_view key) const;
  Argument<bool> optional_bool(std::string_view key, bool fallback) const;
  Argument<double> number(std::string_view key) const;
  // A whole number within [minimum, maximum]; anything else (a fraction,
  // a number out of range) fails before it is converted.
  Argument<int> integer(std::string_view key, int minimum, int maximum) const;
  Argument<const nlohmann::json*> optional_value(std::string_view key) const;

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
  if (argument) return true;
  call.answer(command_failure(argument.error()));
  return false;
}

}  // namespace brindlex::host
