/*
 * Checks how many argument bytes each kind of command may carry, and the JSON settings that tell
 * the relay the same limits and the origins allowed to call.
 */
#include "bridge/call_limits.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace brindlex {
namespace {

TEST(CallLimits, OnlyTheFileWriteTakesAWholeFile) {
  EXPECT_EQ(argument_limits_for("write_text_file").max_bytes, file_content_bytes);
  // An unknown name such as nope falls back to the small limit too.
  for (const char* name : {"read_text_file", "list_dir", "dir_exists", "pick_save_path", "get_server_url", "nope"}) {
    EXPECT_EQ(argument_limits_for(name).max_bytes, small_arguments_bytes) << name;
  }
  EXPECT_EQ(argument_limits_for("host:image|from_rgba").max_bytes, host_operation_bytes);
  EXPECT_EQ(argument_limits_for("host:event|emit").max_bytes, host_operation_bytes);
}

TEST(CallLimits, TheRelayKnowsWhoMayCallAndHowMuch) {
  const auto settings = nlohmann::json::parse(relay_settings(parse_origin("http://127.0.0.1:8080")));
  EXPECT_EQ(settings.at("origins"), nlohmann::json({"brindlex://localhost", "http://127.0.0.1:8080"}));
  // Only the exception is listed by name; other commands fall under otherwise, and host operations
  // under host_operations.
  EXPECT_EQ(settings.at("limits"), nlohmann::json({{"write_text_file", file_content_bytes}}));
  EXPECT_EQ(settings.at("otherwise"), small_arguments_bytes);
  EXPECT_EQ(settings.at("host_operations"), host_operation_bytes);
  EXPECT_EQ(settings.at("headers"), 2 * header_limit);
  // Without a trusted server, only the built-in pages; default ports as
  // documents write them.
  EXPECT_EQ(nlohmann::json::parse(relay_settings(std::nullopt)).at("origins"),
            nlohmann::json({"brindlex://localhost"}));
  // 443 is the default port of https, so it is dropped from the origin.
  EXPECT_EQ(nlohmann::json::parse(relay_settings(parse_origin("https://tableur.example:443"))).at("origins"),
            nlohmann::json({"brindlex://localhost", "https://tableur.example"}));
}

}  // namespace
}  // namespace brindlex
