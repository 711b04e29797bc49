#include "operations/tray_settings.hpp"

#include <utility>

#include "menus/tray_texts.hpp"

namespace brindlex {

Argument<TrayBasics> read_tray_basics(const OperationArguments& call) {
  TrayBasics basics;
  for (auto [key, field] : {std::pair{"id", &basics.id}, std::pair{"menu", &basics.menu},
                            std::pair{"title", &basics.title}, std::pair{"tooltip", &basics.tooltip}}) {
    auto value = call.optional_string(key);
    if (!value) return std::unexpected(value.error());
    *field = std::move(*value);
  }
  const auto visible = call.optional_bool("visible", true);
  if (!visible) return std::unexpected(visible.error());
  basics.visible = *visible;
  return basics;
}

menus::Result<void> check_new_tray(const TrayBasics& basics, const std::function<bool(std::string_view)>& id_taken,
                                   const menus::MenuModel& model) {
  if (basics.id) {
    if (basics.id->empty()) return std::unexpected(std::string(menus::empty_tray_id_text));
    if (id_taken(*basics.id)) return std::unexpected(menus::taken_tray_id_text(*basics.id));
  }
  if (basics.menu) {
    if (const auto menu = model.find_menu(*basics.menu); !menu) return std::unexpected(menu.error());
  }
  return {};
}

}  // namespace brindlex
