// A page's message as the bridge receives it: the two header lines, then
// the arguments, read the way the pipeline reads them.

#include "bridge/call_pipeline.hpp"
#include "bridge/wire_format.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brindlex;
  const std::string_view message = fuzz::as_text(data, size);
  const auto call = decode_wire_call(message);
  if (!call) {
    fuzz::require(call.error() == malformed_call_text, "a message is refused only as malformed");
    return 0;
  }
  // The arguments are a view of the message's own tail, never a copy or
  // anything past its end.
  const std::string_view arguments = call->arguments_text;
  fuzz::require(arguments.data() >= message.data() && arguments.data() + arguments.size() == message.data() + size,
                "the arguments are the message's tail");
  if (!call->name.is_string()) return 0;

  const auto& name = call->name.get_ref<const std::string&>();
  for (const ArgumentLimits& limits : {command_argument_limits, host_operation_argument_limits}) {
    const auto parsed = parse_call_arguments(arguments, name, limits);
    fuzz::require(!parsed || parsed->is_object(), "parsed arguments are an object");
  }
  return 0;
}
