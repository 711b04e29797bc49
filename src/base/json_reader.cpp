#include "base/json_reader.hpp"

namespace brindlex {

nlohmann::json read_json(std::string_view text) {
  // The parser takes a NUL byte for the end of the text, so that
  // `{"a":1}` followed by a NUL and anything at all would pass for
  // `{"a":1}`. JSON text never holds one (a string writes it \u0000).
  if (text.find('\0') != std::string_view::npos) return nlohmann::json(nlohmann::json::value_t::discarded);
  return nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
}

}  // namespace brindlex
