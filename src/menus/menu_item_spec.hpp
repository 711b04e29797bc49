#pragma once
// Menu entries as pages describe them in JSON:
//   {kind, id, text, enabled, checked, accelerator, action, items}
// kind is "item" (the default), "check", "separator" or "submenu"; only
// a check entry takes `checked`, only a plain entry `action`, only a
// submenu `items`; a separator takes nothing but its id. A plain entry
// with an action may leave out `text` and `accelerator` to get the
// action's own. Wrong types answer with the calling convention's texts,
// naming the member by its path ("item.text", "items[2].checked").

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "menus/menu_model.hpp"

namespace brindlex::menus {

Result<ItemSpec> parse_item_spec(const nlohmann::json& value, std::string_view command, const std::string& key);
Result<std::vector<ItemSpec>> parse_item_specs(const nlohmann::json& value, std::string_view command,
                                               const std::string& key);

}  // namespace brindlex::menus
