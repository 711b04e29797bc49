// A call's arguments against their limits. The nesting is counted on the
// raw text before parsing; the parser's own reading must agree with it.
//
// Input: one byte that chooses the limits ('c' the commands', 'h' the host
// operations', anything else small ones), then the arguments' text.

#include <utility>
#include <vector>

#include "base/json_reader.hpp"
#include "bridge/call_pipeline.hpp"
#include "bridge/wire_format.hpp"
#include "fuzz_support.hpp"

namespace {

using brindlex::ArgumentLimits;

// Small enough that the fuzzer reaches both refusals quickly.
constexpr ArgumentLimits small_limits{256, 4};

// Walked with a stack of its own: a deep value must not exhaust the real one.
std::size_t depth_of(const nlohmann::json& value) {
  std::size_t deepest = 0;
  std::vector<std::pair<const nlohmann::json*, std::size_t>> pending{{&value, 0}};
  while (!pending.empty()) {
    const auto [node, above] = pending.back();
    pending.pop_back();
    if (!node->is_structured()) continue;
    const std::size_t depth = above + 1;
    deepest = std::max(deepest, depth);
    for (const auto& child : *node) pending.emplace_back(&child, depth);
  }
  return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brindlex;
  if (size == 0) return 0;
  const ArgumentLimits limits = data[0] == 'c'   ? command_argument_limits
                                : data[0] == 'h' ? host_operation_argument_limits
                                                 : small_limits;
  const std::string_view text = fuzz::as_text(data + 1, size - 1);

  const auto parsed = parse_call_arguments(text, "write_text_file", limits);
  if (parsed) {
    fuzz::require(parsed->is_object(), "accepted arguments are an object");
    fuzz::require(text.size() <= limits.max_bytes, "accepted arguments are within the size limit");
    fuzz::require(depth_of(*parsed) <= limits.max_depth, "accepted arguments are within the depth limit");
    return 0;
  }
  const std::string& failure = parsed.error();
  fuzz::require(failure.starts_with("invalid args for command `write_text_file`: "), "a refusal names the command");
  // A refusal for depth stands only if the text really is that deep, read
  // as JSON (the text may be no JSON at all, and is then refused anyway).
  if (failure.ends_with(" levels")) {
    const auto document = read_json(text);
    fuzz::require(document.is_discarded() || depth_of(document) > limits.max_depth,
                  "text refused as too deep is deeper than the limit");
  }
  return 0;
}
