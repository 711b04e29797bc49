#pragma once
// The French texts of tray icon requests that every host refuses alike.

#include <string>
#include <string_view>

namespace brindlex::menus {

inline constexpr std::string_view empty_tray_id_text = "Identifiant d'icône vide";
inline constexpr std::string_view one_tray_image_text = "Une seule image à la fois : icon_path, icon_bytes ou icon_image";

std::string unknown_tray_icon_text(std::string_view id);
std::string taken_tray_id_text(std::string_view id);

}  // namespace brindlex::menus
