#include "menus/tray_texts.hpp"

namespace brindlex::menus {

std::string unknown_tray_icon_text(std::string_view id) {
  return "Icône de zone de notification inconnue : " + std::string(id);
}

std::string taken_tray_id_text(std::string_view id) { return "Identifiant d'icône déjà pris : " + std::string(id); }

}  // namespace brindlex::menus
