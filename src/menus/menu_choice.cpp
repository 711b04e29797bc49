#include "menus/menu_choice.hpp"

namespace brindlex::menus {

nlohmann::json menu_choice_payload(const MenuItem& item, bool checked, const std::optional<std::string>& tray) {
  nlohmann::json payload{{"id", item.id}, {"menu", item.menu}};
  if (item.kind == ItemKind::check) payload["checked"] = checked;
  if (tray) payload["tray"] = *tray;
  return payload;
}

}  // namespace brindlex::menus
