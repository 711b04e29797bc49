/*
 * Words errno codes through glibc's table of untranslated descriptions, which ignores the locale.
 */
#include "base/io_error.hpp"

#include <cerrno>
#include <cstring>

namespace brindlex {

const int file_too_large_error = EFBIG;

std::string os_error_text(int code) {
  const char* description = ::strerrordesc_np(code);
  // The description is null for a code glibc does not know: 9999 gives "Unknown error 9999 (os
  // error 9999)".
  std::string text = description != nullptr ? description : "Unknown error " + std::to_string(code);
  text += " (os error ";
  text += std::to_string(code);
  text += ')';
  return text;
}

}  // namespace brindlex
