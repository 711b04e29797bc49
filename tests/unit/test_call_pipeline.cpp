// The call pipeline from the wire to the answer: the header is checked,
// the policy decides before any argument is parsed, and arguments are
// parsed within limits into an object or refused with a text that says why.
#include "bridge/call_pipeline.hpp"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "case_names.hpp"
#include "temp_dir.hpp"

namespace brindlex {
namespace {

using nlohmann::json;

constexpr const char* embedded = "brindlex://localhost";
constexpr const char* trusted = "http://127.0.0.1:8080";
constexpr const char* stranger = "http://localhost:9090";
constexpr const char* server_url = "http://127.0.0.1:8080/app";

// The relay's text: JSON header, a line feed, the arguments.
std::string wire(const json& name, std::string_view origin, std::string_view arguments, bool bytes = false,
                 bool top = true) {
  return json::array({name, origin, bytes, top}).dump() + "\n" + std::string(arguments);
}

struct RecordingOperations : HostOperations {
  void run(std::string_view name, const CallArguments& arguments, PageClass caller, Responder responder) override {
    calls.push_back({std::string(name), std::get<json>(arguments), caller});
    responder.answer("ran " + std::string(name));
  }
  struct Call {
    std::string name;
    json arguments;
    PageClass caller;
  };
  std::vector<Call> calls;
};

struct NoDialogs : FileDialogs {
  void show(DialogRequest, std::move_only_function<void(DialogAnswer)> on_closed) override {
    on_closed(DialogAnswer{});
  }
};

class Pipeline : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("BRINDLEX_SERVER_URL", server_url, 1); }
  void TearDown() override { ::unsetenv("BRINDLEX_SERVER_URL"); }

  // Every answer the page would receive for one message.
  std::vector<CommandResult> send(const std::string& message) {
    std::vector<CommandResult> answers;
    m_pipeline.handle(message, Responder([&](CommandResult result) { answers.push_back(std::move(result)); }));
    return answers;
  }

  CommandResult only(const std::string& message) {
    auto answers = send(message);
    EXPECT_EQ(answers.size(), 1u) << "a call is answered exactly once";
    return answers.empty() ? command_failure("(no answer)") : answers.front();
  }

  RecordingOperations m_operations;
  AppState m_state{std::nullopt};
  NoDialogs m_dialogs;
  ImmediateWorkQueue m_files;
  // Sub-frames in these cases sit in a stranger's page.
  std::string m_top_address = "http://localhost:9090/page";
  CallPipeline m_pipeline{CallerContext{parse_origin(server_url), [this] { return m_top_address; }},
                          CommandContext{m_state, m_dialogs, m_files}, m_operations};
};

struct WireCase {
  const char* name;
  std::string message;
  CommandResult expected;
};

class PipelineAnswers : public Pipeline, public ::testing::WithParamInterface<WireCase> {};

TEST_P(PipelineAnswers, AnswersAsExpected) {
  const auto& c = GetParam();
  const CommandResult answer = only(c.message);
  ASSERT_EQ(answer.has_value(), c.expected.has_value())
      << (answer ? answer->dump() : answer.error()) << " / " << (c.expected ? c.expected->dump() : c.expected.error());
  if (answer) EXPECT_EQ(*answer, *c.expected); else EXPECT_EQ(answer.error(), c.expected.error());
  EXPECT_TRUE(m_operations.calls.empty() || std::string(c.name).starts_with("host_")) << "no host operation may run";
}

const std::string not_json = "invalid args for command `read_text_file`: the arguments are not valid JSON";
const std::string refused_read = "Command read_text_file not allowed by ACL";

INSTANTIATE_TEST_SUITE_P(
    Cases, PipelineAnswers,
    ::testing::Values(
        // The header.
        WireCase{"empty_message", "", command_failure("Appel mal formé")},
        WireCase{"no_line_feed", R"(["dir_exists","http://127.0.0.1:8080",false,true])", command_failure("Appel mal formé")},
        WireCase{"header_not_an_array", "{}\n{}", command_failure("Appel mal formé")},
        WireCase{"header_too_short", R"(["dir_exists","http://127.0.0.1:8080",false])" "\n{}",
                 command_failure("Appel mal formé")},
        WireCase{"origin_not_a_string", R"(["dir_exists",5,false,true])" "\n{}", command_failure("Appel mal formé")},
        WireCase{"header_longer_than_any_honest_one", wire(std::string(10000, 'n'), trusted, "{}"),
                 command_failure("Appel mal formé")},
        // The name must be a string, and is never converted into one.
        WireCase{"name_in_an_array", wire(json::array({"dir_exists"}), trusted, R"({"path":"/"})"),
                 command_failure("invalid command name: expected a string, found an array")},
        WireCase{"name_a_number", wire(5, trusted, "{}"),
                 command_failure("invalid command name: expected a string, found the number 5")},
        WireCase{"name_null", wire(nullptr, trusted, "{}"),
                 command_failure("invalid command name: expected a string, found null")},
        // Refused callers cost no parsing: broken arguments still read as a refusal.
        WireCase{"stranger_with_broken_arguments", wire("read_text_file", stranger, "{"), command_failure(refused_read)},
        WireCase{"stranger_with_no_arguments", wire("read_text_file", stranger, ""), command_failure(refused_read)},
        WireCase{"stranger_asking_a_host_operation", wire("host:app|name", stranger, "{"),
                 command_failure("Command host:app|name not allowed by ACL")},
        WireCase{"server_framed_by_a_stranger", wire("dir_exists", trusted, R"({"path":"/"})", false, false),
                 command_failure("Command dir_exists not allowed by ACL")},
        WireCase{"long_name_echoed_in_part", wire(std::string(300, 'a'), stranger, "{}"),
                 command_failure("Command " + std::string(128, 'a') + "… not allowed by ACL")},
        WireCase{"long_unknown_name_echoed_in_part", wire(std::string(200, 'b'), trusted, "{}"),
                 command_failure("Command " + std::string(128, 'b') + "… not found")},
        WireCase{"unknown_name_is_not_parsed_for", wire("nope", trusted, "{"), command_failure("Command nope not found")},
        // Arguments: a JSON object or a clear refusal, never "missing key".
        WireCase{"broken_json", wire("read_text_file", trusted, R"({"path": )"), command_failure(not_json)},
        WireCase{"lone_surrogate", wire("read_text_file", trusted, R"({"path":"\ud800"})"), command_failure(not_json)},
        WireCase{"arguments_in_an_array", wire("read_text_file", trusted, R"([{"path":"/x"}])"),
                 command_failure("invalid args for command `read_text_file`: expected an object, found an array")},
        WireCase{"arguments_a_string", wire("dir_exists", trusted, R"("/")"),
                 command_failure("invalid args for command `dir_exists`: expected an object, found a string")},
        WireCase{"nested_too_deep", wire("dir_exists", trusted, "{\"path\":\"/\",\"x\":" + std::string(100, '[') +
                                                                   std::string(100, ']') + "}"),
                 command_failure("invalid args for command `dir_exists`: the arguments are nested deeper than 64 levels")},
        WireCase{"brackets_inside_strings_are_text", wire("dir_exists", trusted, "{\"path\":\"/\",\"x\":\"" +
                                                                                    std::string(100, '[') + "\"}"),
                 CommandResult(true)},
        WireCase{"bytes_payload",
                 wire("read_text_file", trusted, "", true),
                 command_failure("invalid args `path` for command `read_text_file`: command read_text_file expected a "
                                 "value for key path but the IPC call used a bytes payload")},
        WireCase{"missing_key_still_named", wire("read_text_file", trusted, "{}"),
                 command_failure("invalid args `path` for command `read_text_file`: command read_text_file missing "
                                 "required key path")},
        // Commands that take nothing from the page answer whatever comes along.
        WireCase{"no_argument_command_with_broken_json", wire("get_server_url", trusted, "{"), CommandResult(server_url)},
        WireCase{"no_argument_command_with_an_array", wire("open_from_arg", embedded, "[1,2]"), CommandResult(nullptr)},
        WireCase{"no_argument_command_with_bytes", wire("get_server_url", embedded, "", true), CommandResult(server_url)},
        // Host operations get parsed arguments.
        WireCase{"host_operation_from_embedded", wire("host:app|name", embedded, R"({"a":1})"),
                 CommandResult("ran host:app|name")},
        WireCase{"host_operation_with_broken_json", wire("host:app|name", embedded, "{"),
                 command_failure("invalid args for command `host:app|name`: the arguments are not valid JSON")}),
    ::testing::PrintToStringParamName());

TEST_F(Pipeline, HostOperationsReceiveTheCallerAndTheParsedObject) {
  only(wire("host:dialog|message", trusted, R"({"message":"é"})"));
  ASSERT_EQ(m_operations.calls.size(), 1u);
  EXPECT_EQ(m_operations.calls[0].caller, PageClass::trusted_server);
  EXPECT_EQ(m_operations.calls[0].arguments, json({{"message", "é"}}));
}

TEST_F(Pipeline, WritesThenReadsThroughTheWire) {
  const testing::TempDir folder;
  const std::string path = folder / "note.txt";
  const json write{{"path", path}, {"content", "Ligne\r\n✓"}};
  EXPECT_EQ(*only(wire("write_text_file", trusted, write.dump())), nullptr);
  EXPECT_EQ(*only(wire("read_text_file", trusted, json{{"path", path}}.dump())), "Ligne\r\n✓");
}

TEST(WireReply, FailuresAndResultsAreTaggedAndWrittenOnce) {
  std::string out = "stale";
  encode_reply(out, CommandResult(json{{"a", "é"}}));
  EXPECT_EQ(out, R"(1{"a":"é"})");
  encode_reply(out, command_failure("Lecture \"impossible\""));
  EXPECT_EQ(out, R"(0"Lecture \"impossible\"")");
}

}  // namespace
}  // namespace brindlex
