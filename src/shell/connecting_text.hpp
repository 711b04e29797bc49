#pragma once
// What the window shows while a server has not answered yet.

#include <string>
#include <string_view>

namespace brindlex {

inline std::string connecting_text(std::string_view address) {
  return "Connexion à " + std::string(address) + "…";
}

}  // namespace brindlex
