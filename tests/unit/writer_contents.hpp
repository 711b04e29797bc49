#pragma once
// What the whole-file writer's tests write and how they show its outcome,
// on every system: an old content to keep, a new one with a multi-byte
// character and CRLF breaks, long enough to take more than one write.

#include <string>

#include "base/io_error.hpp"

namespace brindlex::testing {

inline std::string failure_of(const IoResult<void>& result) { return result ? "(success)" : result.error(); }

inline const std::string old_content = "ancien contenu \xC3\xA9\n";

inline std::string new_content() {
  std::string text;
  while (text.size() < 5000) text += "nouvelle ligne \xE2\x82\xAC\r\n";
  return text;
}

}  // namespace brindlex::testing
