/*
 * Carries out host operations by name, owning the menus and trays that they reach through its
 * services.
 */
#pragma once

#include <string_view>
#include <vector>

#include "bridge/host_operations.hpp"
#include "host/gtk/habits/menus/menu_host.hpp"
#include "host/gtk/habits/menus/tray_icons.hpp"
#include "host/gtk/operations/operation_call.hpp"

namespace brindlex::host {

class GtkHostOperations final : public HostOperations {
 public:
  explicit GtkHostOperations(HostServices services);

  void run(std::string_view name, const CallArguments& arguments, PageClass caller, Responder responder) override;

 private:
  HostServices m_services;
  // Declared before m_trays, which is built from it and destroyed first.
  MenuHost m_menus;
  TrayIcons m_trays;
};

// Every operation the host carries out, whoever may call it.
std::vector<std::string_view> host_operation_names();

}  // namespace brindlex::host
