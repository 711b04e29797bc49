// What the desktop's file dialogs answer, turned into the picker's result.
//
// Input: one byte for the answer's form ('p' a local path, 'u' a URL,
// anything else nothing chosen), then the path bytes or URL text.

#include "base/utf8.hpp"
#include "desktop/pickers.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brindlex;
  if (size == 0) return 0;
  DialogAnswer answer;
  answer.form = data[0] == 'p'   ? DialogAnswer::Form::local_path
                : data[0] == 'u' ? DialogAnswer::Form::url
                                 : DialogAnswer::Form::nothing;
  answer.value = std::string(fuzz::as_text(data + 1, size - 1));

  const CommandResult result = picker_result(answer);
  if (answer.form == DialogAnswer::Form::nothing) {
    fuzz::require(result && result->is_null(), "a cancelled dialog gives null");
    return 0;
  }
  if (!result) {
    fuzz::require(answer.form == DialogAnswer::Form::url, "only a URL can fail");
    fuzz::require(result.error() == "Chemin invalide : URL is not a valid path", "a URL fails with one text");
    return 0;
  }
  fuzz::require(result->is_string(), "a chosen path is text");
  const auto& path = result->get_ref<const std::string&>();
  fuzz::require(is_valid_utf8(path), "a path handed to the page is UTF-8");
  if (answer.form == DialogAnswer::Form::local_path) {
    fuzz::require(path == lossy_utf8(answer.value), "a local path is kept as it is, but for invalid UTF-8");
    return 0;
  }
  fuzz::require(path.starts_with('/'), "a file URL gives an absolute path");
  fuzz::require(path.find('\0') == std::string::npos, "a path from a URL holds no NUL");
  return 0;
}
