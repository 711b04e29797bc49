#include "pages/loader_address.hpp"

#include "base/json_writer.hpp"

namespace brindlex {

std::string script_literal(const nlohmann::json& value) {
  std::string json;
  append_json(json, value);
  std::string literal;
  literal.reserve(json.size());
  for (std::size_t i = 0; i < json.size(); ++i) {
    const char c = json[i];
    if (c == '<') {
      literal += "\\u003c";
    } else if (c == '\xE2' && i + 2 < json.size() && json[i + 1] == '\x80' &&
               (json[i + 2] == '\xA8' || json[i + 2] == '\xA9')) {
      literal += json[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      literal += c;
    }
  }
  return literal;
}

std::string script_string_literal(std::string_view text) { return script_literal(nlohmann::json(std::string(text))); }

void write_script_slots(std::string& page, std::string_view slot, std::string_view literal) {
  for (std::size_t at = page.find(slot); at != std::string::npos; at = page.find(slot, at + literal.size())) {
    page.replace(at, slot.size(), literal);
  }
}

void write_server_address(std::string& page, std::string_view address) {
  write_script_slots(page, server_address_slot, script_string_literal(address));
}

}  // namespace brindlex
