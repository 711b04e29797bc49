#include "host/webview2/habits/menus/menu_text.hpp"

#include <cctype>
#include <utility>

#include "base/wide_text.hpp"

namespace brindlex::windows {
namespace {

// The desktop's names of special keys, as French keyboards label them.
constexpr std::pair<std::string_view, std::string_view> key_labels[] = {
    {"Return", "Entrée"},  {"Escape", "Échap"},     {"Delete", "Suppr"},   {"BackSpace", "Retour arrière"},
    {"Page_Up", "Pg.Préc"}, {"Page_Down", "Pg.Suiv"}, {"Home", "Origine"}, {"End", "Fin"},
    {"Insert", "Inser"},   {"Tab", "Tab"},          {"space", "Espace"},   {"plus", "+"},
    {"minus", "-"},        {"Up", "Haut"},          {"Down", "Bas"},       {"Left", "Gauche"},
    {"Right", "Droite"},
};

std::string key_label(const std::string& key) {
  if (key.size() == 1) return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(key[0]))));
  for (const auto& [name, label] : key_labels) {
    if (name == key) return std::string(label);
  }
  return key;
}

}  // namespace

std::wstring access_key_text(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '&') {
      out += "&&";
    } else if (c == '_' && at + 1 < text.size() && text[at + 1] == '_') {
      out += '_';
      ++at;
    } else if (c == '_') {
      out += '&';
    } else {
      out += c;
    }
  }
  return wide_from_utf8(out);
}

std::wstring shortcut_text(const menus::Accelerator& shortcut) {
  std::string out;
  if (shortcut.ctrl) out += "Ctrl+";
  if (shortcut.shift) out += "Maj+";
  if (shortcut.alt) out += "Alt+";
  if (shortcut.super) out += "Win+";
  out += key_label(shortcut.key);
  return wide_from_utf8(out);
}

std::wstring entry_text(const menus::MenuItem& item) {
  std::wstring text = access_key_text(item.text);
  if (item.shortcut && item.kind != menus::ItemKind::submenu) text += L"\t" + shortcut_text(*item.shortcut);
  return text;
}

}  // namespace brindlex::windows
