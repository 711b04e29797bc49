#pragma once
// What the page hears when the user chooses one of its entries: the event
// `brindlex://menu-item` with {id, menu, checked?, tray?}, the same from
// every host and every place the menu is shown.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "menus/menu_model.hpp"

namespace brindlex::menus {

inline constexpr std::string_view menu_item_event = "brindlex://menu-item";

// `checked` is a check entry's new state; `tray` the icon whose menu it
// was chosen from.
nlohmann::json menu_choice_payload(const MenuItem& item, bool checked, const std::optional<std::string>& tray);

}  // namespace brindlex::menus
