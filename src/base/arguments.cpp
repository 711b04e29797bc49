/*
 * Looks up one member of a command's JSON arguments and yields it as a string, or else a failure
 * text. Decoding goes through find_argument, whose result has three outcomes: an error, a null
 * pointer or a pointer to the member. The missing-key, wrong-type and bytes-payload texts share
 * one prefix, so they open alike.
 */
#include "base/arguments.hpp"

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

// Only booleans and numbers are quoted by value. Strings are named by kind alone, so dump() never
// meets invalid UTF-8, on which it would throw.
std::string describe_type_mismatch(const nlohmann::json& value, std::string_view expected) {
  std::string found;
  switch (value.type()) {
    case nlohmann::json::value_t::null: found = "null"; break;
    case nlohmann::json::value_t::boolean: found = "the boolean " + value.dump(); break;
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float: found = "the number " + value.dump(); break;
    case nlohmann::json::value_t::string: found = "a string"; break;
    case nlohmann::json::value_t::array: found = "an array"; break;
    case nlohmann::json::value_t::object: found = "an object"; break;
    default: found = "a value of another kind"; break;
  }
  return "expected " + std::string(expected) + ", found " + found;
}

std::string missing_key_text(std::string_view command, std::string_view key) {
  return invalid_args_prefix(key, command) + "command " + std::string(command) + " missing required key " +
         std::string(key);
}

std::string type_mismatch_text(std::string_view command, std::string_view key, const nlohmann::json& found,
                               std::string_view expected) {
  return invalid_args_prefix(key, command) + describe_type_mismatch(found, expected);
}

std::expected<const nlohmann::json*, std::string> find_argument(const CallArguments& arguments,
                                                                std::string_view command, std::string_view key) {
  if (std::holds_alternative<BytesPayload>(arguments)) {
    return std::unexpected(invalid_args_prefix(key, command) + "command " + std::string(command) +
                           " expected a value for key " + std::string(key) + " but the IPC call used a bytes payload");
  }
  const auto& object = std::get<nlohmann::json>(arguments);
  // Arguments such as null or an array count as lacking the key, so decoding reports a missing
  // key, not a wrong type.
  if (!object.is_object()) return nullptr;
  const auto member = object.find(std::string(key));
  // The pointer reaches into `arguments` and must not outlive it. A member holding JSON null still
  // gives a non-null pointer: {"a": null} decodes to "expected a string, found null".
  return member == object.end() ? nullptr : &*member;
}

std::expected<std::string, std::string> decode_string_argument(const CallArguments& arguments,
                                                               std::string_view command, std::string_view key) {
  const auto member = find_argument(arguments, command, key);
  if (!member) return std::unexpected(member.error());
  // This must come before the type check, which dereferences the pointer.
  if (*member == nullptr) return std::unexpected(missing_key_text(command, key));
  if (!(*member)->is_string()) return std::unexpected(type_mismatch_text(command, key, **member, "a string"));
  // Returns a copy, which stays valid after `arguments` is gone.
  return (*member)->get<std::string>();
}

}  // namespace brindlex
