/*
 * Takes one string argument out of a call's arguments, or builds the failure text that says why it
 * cannot. decode_string_argument tests in turn for a bytes payload, a missing key and a value of
 * the wrong type, and the first that applies decides the text. Each failure opens with the same
 * prefix naming the key and the command.
 */
#include "commands/arguments.hpp"

namespace brindlex {
namespace {

std::string invalid_args_prefix(std::string_view key, std::string_view command) {
  std::string text = "invalid args `";
  text += key;
  text += "` for command `";
  text += command;
  text += "`: ";
  return text;
}

}  // namespace

std::string describe_type_mismatch(const nlohmann::json& value) {
  std::string found;
  switch (value.type()) {
    case nlohmann::json::value_t::null: found = "null"; break;
    case nlohmann::json::value_t::boolean: found = "the boolean " + value.dump(); break;
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float: found = "the number " + value.dump(); break;
    case nlohmann::json::value_t::array: found = "an array"; break;
    case nlohmann::json::value_t::object: found = "an object"; break;
    // Strings would land here too, but decode_string_argument asks for a description only once it
    // knows the value is not one.
    default: found = "a value of another kind"; break;
  }
  return "expected a string, found " + found;
}

std::expected<std::string, std::string> decode_string_argument(const CallArguments& arguments,
                                                               std::string_view command, std::string_view key) {
  const std::string prefix = invalid_args_prefix(key, command);
  const std::string command_text(command), key_text(key);
  if (std::holds_alternative<BytesPayload>(arguments)) {
    return std::unexpected(prefix + "command " + command_text + " expected a value for key " + key_text +
                           " but the IPC call used a bytes payload");
  }
  const auto& object = std::get<nlohmann::json>(arguments);
  // Arguments that are not an object are treated as an object without the key, so they give the
  // "missing required key" text.
  const auto member = object.is_object() ? object.find(key_text) : object.end();
  if (member == object.end()) {
    return std::unexpected(prefix + "command " + command_text + " missing required key " + key_text);
  }
  // A key that is present but null counts as a type mismatch, not as missing: the text then ends
  // "expected a string, found null".
  if (!member->is_string()) return std::unexpected(prefix + describe_type_mismatch(*member));
  return member->get<std::string>();
}

}  // namespace brindlex
