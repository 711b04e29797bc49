// The user's mimeapps.list, whatever it holds, edited to make the program
// the default for its types.
//
// Input: the list's text, as the user's folder may hold it.

#include <string>
#include <string_view>

#include "desktop/mimeapps_list.hpp"
#include "fuzz_support.hpp"

namespace {

constexpr std::string_view entry = "brindlex-quorvy.desktop";
constexpr std::string_view types[] = {"text/markdown", "text/plain"};

// A line as GLib's key-file reader takes it: any white space before it,
// spaces and tabs after it, and the CR of a CRLF line break left out.
std::string_view trimmed(std::string_view line) {
  const std::size_t start = line.find_first_not_of(" \t\r\n\f");
  if (start == std::string_view::npos) return {};
  return line.substr(start, line.find_last_not_of(" \t\r") - start + 1);
}

std::size_t count_lines(std::string_view text, std::string_view line) {
  std::size_t count = 0;
  for (const std::string_view each : brindlex::fuzz::lines_of(text)) count += trimmed(each) == line ? 1 : 0;
  return count;
}

bool has_line_starting(std::string_view text, std::string_view start) {
  for (const std::string_view each : brindlex::fuzz::lines_of(text)) {
    if (trimmed(each).starts_with(start)) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brindlex;
  const std::string_view list = fuzz::as_text(data, size);
  const std::string once = make_default_in_mimeapps_list(list, entry, types);
  fuzz::require(make_default_in_mimeapps_list(once, entry, types) == once, "a second edit changes nothing");
  fuzz::require(count_lines(once, "[Default Applications]") == 1, "one group of defaults");
  fuzz::require(count_lines(once, "[Added Associations]") == 1, "one group of added associations");
  for (const std::string_view type : types) {
    fuzz::require(has_line_starting(once, std::string(type) + "=" + std::string(entry) + ";"),
                  "the program comes first for each of its types");
  }
  return 0;
}
