// The call pipeline from the wire to the answer: the header is checked,
// the policy decides before any argument is parsed, and arguments are
// parsed within limits into an object or refused with a text that says why.
#include "bridge/call_pipeline.hpp"
#include "bridge/call_routes.hpp"
#include "work_queues/page_call_order.hpp"

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/random_bytes.hpp"
#include "case_names.hpp"
#include "environment_variables.hpp"
#include "replies.hpp"
#include "temp_dir.hpp"

namespace brindlex {
namespace {

using nlohmann::json;

constexpr const char* embedded = "brindlex://localhost";
constexpr const char* trusted = "http://127.0.0.1:8080";
// On the same machine as the trusted server, but host text and port both differ, so it is another
// origin.
constexpr const char* stranger = "http://localhost:9090";
// The path plays no part in who may call: the origin of this address is the trusted one above.
constexpr const char* server_url = "http://127.0.0.1:8080/app";

// The text a call arrives as: the relay's frame line (the document's
// origin and those of the frames above it), the page's call line, the
// arguments.
std::string wire(const json& name, std::string_view origin, std::string_view arguments, bool bytes = false,
                 const std::vector<std::string>& ancestors = {}, const json& upload = nullptr) {
  return json::array({origin, ancestors}).dump() + "\n" + json::array({name, bytes, upload}).dump() + "\n" +
         std::string(arguments);
}

// Stands in for the host: notes each operation and answers at once with a text that names it, so a
// test can tell both that it ran and with what.
struct RecordingOperations : HostOperations {
  void run(std::string_view name, const CallArguments& arguments, PageClass caller, Responder responder) override {
    // std::get throws if the arguments are not the JSON alternative, so a bytes payload reaching
    // this point would fail the test.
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

// Closes each dialog at once with an empty answer, so no test waits for a user.
struct NoDialogs : FileDialogs {
  void show(DialogRequest, std::move_only_function<void(DialogAnswer)> on_closed) override {
    on_closed(DialogAnswer{});
  }
};

class Pipeline : public ::testing::Test {
 protected:
  // The fixture's members, the pipeline included, are built before SetUp runs, so the variable is
  // there only for what reads it during a call. It belongs to the whole process, hence the unset
  // in TearDown.
  void SetUp() override { testing::set_variable("BRINDLEX_SERVER_URL", server_url); }
  void TearDown() override { testing::unset_variable("BRINDLEX_SERVER_URL"); }

  // Every answer the page would receive for one message.
  std::vector<CommandResult> send(const std::string& message) {
    std::vector<CommandResult> answers;
    // The lambda refers to the local vector, so answers have to come before handle returns. The
    // immediate queue, the dialogs and the recorded operations of this fixture answer in time; a
    // deferred queue would need the other fixture.
    m_pipeline.handle(message, [&](std::string reply) { answers.push_back(testing::result_of_reply(reply)); });
    return answers;
  }

  // For calls that must get one answer: none or two fail the test here. The placeholder failure
  // avoids calling front() on an empty vector, so the caller can go on comparing.
  CommandResult only(const std::string& message) {
    auto answers = send(message);
    EXPECT_EQ(answers.size(), 1u) << "a call is answered exactly once";
    return answers.empty() ? command_failure("(no answer)") : answers.front();
  }

  // These members come before m_pipeline, which works with them: they are built before it and
  // destroyed after it.
  RecordingOperations m_operations;
  AppState m_state{std::nullopt};
  NoDialogs m_dialogs;
  ImmediateWorkQueue m_files;
  // The top document the window has committed.
  std::optional<Origin> m_committed_top = parse_origin(trusted);
  // The committed top is asked for through a callback, so a test can change m_committed_top after
  // the pipeline is built and the next call is judged by the new value.
  CallPipeline m_pipeline{CallerContext{parse_origin(server_url), [this] { return m_committed_top; }},
                          CommandContext{m_state, m_dialogs, m_files}, m_operations};
};

// One message and the answer it must get. The name becomes part of the test's name, so it has to
// be unique and made of letters, digits and underscores; a name that starts with host_ also lets
// host operations run.
struct WireCase {
  const char* name;
  std::string message;
  CommandResult expected;
  const char* committed_top = trusted;  // the window's top document
};

class PipelineAnswers : public Pipeline, public ::testing::WithParamInterface<WireCase> {};

TEST_P(PipelineAnswers, AnswersAsExpected) {
  const auto& c = GetParam();
  // Set before the call, since the same trusted origin is refused once the window shows another
  // top document.
  m_committed_top = parse_origin(c.committed_top);
  const CommandResult answer = only(c.message);
  // Has to stop the test on a mismatch: the next line reads the value or the error of both sides,
  // and only the side that exists may be read.
  ASSERT_EQ(answer.has_value(), c.expected.has_value())
      << (answer ? answer->dump() : answer.error()) << " / " << (c.expected ? c.expected->dump() : c.expected.error());
  if (answer) EXPECT_EQ(*answer, *c.expected); else EXPECT_EQ(answer.error(), c.expected.error());
  // Refusals and ordinary commands must leave the recorder empty. Cases named host_ are exempt,
  // including the one whose broken arguments make it fail before it runs.
  EXPECT_TRUE(m_operations.calls.empty() || std::string(c.name).starts_with("host_")) << "no host operation may run";
}

// Both texts contain the command's name, so only cases that call read_text_file can use them.
const std::string not_json = "invalid args for command `read_text_file`: the arguments are not valid JSON";
const std::string refused_read = "Command read_text_file not allowed by ACL";

// Each case is one wire message with its exact answer, failure texts included. Sizes are chosen to
// land on one side of a limit: 100 brackets exceed 64 levels as nesting but count for nothing
// inside a string; 1048576 letters plus the 12 characters of JSON around them make 1048588 bytes,
// over the limit of dir_exists, while twice as many letters pass for write_text_file. A name of
// 300 letters comes back as 128 and an ellipsis. A case from an embedded page also sets the last
// field, or the window's top would still be the server.
INSTANTIATE_TEST_SUITE_P(
    Cases, PipelineAnswers,
    ::testing::Values(
        // The two header lines.
        WireCase{"empty_message", "", command_failure("Appel mal formé")},
        WireCase{"no_line_feed", R"(["http://127.0.0.1:8080",true])", command_failure("Appel mal formé")},
        WireCase{"frame_line_only", R"(["http://127.0.0.1:8080",true])" "\n{}", command_failure("Appel mal formé")},
        WireCase{"frame_line_not_an_array", "{}\n[\"dir_exists\",false,null]\n{}", command_failure("Appel mal formé")},
        WireCase{"frame_line_too_short", R"(["http://127.0.0.1:8080"])" "\n" R"(["dir_exists",false,null])" "\n{}",
                 command_failure("Appel mal formé")},
        WireCase{"origin_not_a_string", R"([5,true])" "\n" R"(["dir_exists",false,null])" "\n{}",
                 command_failure("Appel mal formé")},
        WireCase{"frame_line_without_the_frames_above",
                 R"(["http://127.0.0.1:8080",true])" "\n" R"(["dir_exists",false,null])" "\n{}",
                 command_failure("Appel mal formé")},
        WireCase{"frame_above_not_a_string",
                 R"(["http://127.0.0.1:8080",[5]])" "\n" R"(["dir_exists",false,null])" "\n{}",
                 command_failure("Appel mal formé")},
        WireCase{"call_line_too_short", R"(["http://127.0.0.1:8080",true])" "\n" R"(["dir_exists",false])" "\n{}",
                 command_failure("Appel mal formé")},
        WireCase{"upload_key_a_number", wire("write_text_file", trusted, "{}", false, {}, 5),
                 command_failure("Appel mal formé")},
        WireCase{"header_longer_than_any_honest_one", wire(std::string(10000, 'n'), trusted, "{}"),
                 command_failure("Appel mal formé")},
        // An argument sent apart needs a command that takes it so, and an
        // allowed caller (and transfers: see below).
        WireCase{"upload_of_an_argument_that_never_comes_apart",
                 wire("write_text_file", trusted, R"({"content":"x"})", false, {}, "path"),
                 command_failure("invalid args for command `write_text_file`: no argument `path` of this call can "
                                 "be sent apart")},
        WireCase{"stranger_asking_to_upload", wire("write_text_file", stranger, "{", false, {}, "content"),
                 command_failure("Command write_text_file not allowed by ACL")},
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
        WireCase{"server_framed_by_a_stranger", wire("dir_exists", trusted, R"({"path":"/"})", false, {stranger}),
                 command_failure("Command dir_exists not allowed by ACL")},
        WireCase{"sandboxed_frame_of_the_server",
                 wire("write_text_file", "null", R"({"path":"/x","content":""})", false, {trusted}),
                 command_failure("Command write_text_file not allowed by ACL")},
        WireCase{"server_page_the_window_has_left", wire("dir_exists", trusted, R"({"path":"/"})"),
                 command_failure("Command dir_exists not allowed by ACL"), stranger},
        WireCase{"long_name_echoed_in_part", wire(std::string(300, 'a'), stranger, "{}"),
                 command_failure("Command " + std::string(128, 'a') + "… not allowed by ACL")},
        WireCase{"long_unknown_name_echoed_in_part", wire(std::string(200, 'b'), trusted, "{}"),
                 command_failure("Command " + std::string(128, 'b') + "… not found")},
        WireCase{"unknown_name_is_not_parsed_for", wire("nope", trusted, "{"), command_failure("Command nope not found")},
        // Arguments: a JSON object or a clear refusal, never "missing key".
        WireCase{"broken_json", wire("read_text_file", trusted, R"({"path": )"), command_failure(not_json)},
        WireCase{"lone_surrogate", wire("read_text_file", trusted, R"({"path":"\ud800"})"), command_failure(not_json)},
        // The JSON reader would stop at the NUL and take what comes before it.
        WireCase{"text_after_a_nul", wire("read_text_file", trusted, std::string(R"({"path":"/x"})") + '\0' + "]]"),
                 command_failure(not_json)},
        WireCase{"arguments_in_an_array", wire("read_text_file", trusted, R"([{"path":"/x"}])"),
                 command_failure("invalid args for command `read_text_file`: expected an object, found an array")},
        WireCase{"arguments_a_string", wire("dir_exists", trusted, R"("/")"),
                 command_failure("invalid args for command `dir_exists`: expected an object, found a string")},
        WireCase{"nested_too_deep", wire("dir_exists", trusted, "{\"path\":\"/\",\"x\":" + std::string(100, '[') +
                                                                   std::string(100, ']') + "}"),
                 command_failure("invalid args for command `dir_exists`: the arguments are nested deeper than 64 levels")},
        // A path is no file: its command takes no more than paths need.
        WireCase{"path_larger_than_its_command_takes",
                 wire("dir_exists", trusted, "{\"path\":\"/" + std::string(std::size_t{1} << 20, 'p') + "\"}"),
                 command_failure("invalid args for command `dir_exists`: the arguments are larger than the limit of "
                                 "1048576 bytes")},
        // Read whole, past the limit of paths, to find what is missing.
        WireCase{"file_content_as_large_as_it_is",
                 wire("write_text_file", trusted, "{\"content\":\"" + std::string(std::size_t{2} << 20, 'c') + "\"}"),
                 command_failure("invalid args `path` for command `write_text_file`: command write_text_file missing "
                                 "required key path")},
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
        WireCase{"no_argument_command_with_an_array", wire("open_from_arg", embedded, "[1,2]"), CommandResult(nullptr), embedded},
        WireCase{"no_argument_command_with_bytes", wire("get_server_url", embedded, "", true), CommandResult(server_url),
                 embedded},
        // Host operations get parsed arguments.
        WireCase{"host_operation_from_embedded", wire("host:app|name", embedded, R"({"a":1})"),
                 CommandResult("ran host:app|name"), embedded},
        WireCase{"host_operation_with_broken_json", wire("host:app|name", embedded, "{"),
                 command_failure("invalid args for command `host:app|name`: the arguments are not valid JSON"),
                 embedded}),
    ::testing::PrintToStringParamName());

// A window without transfers (a popup) asks for the call again, whole,
// instead of an upload it could not take.
TEST_F(Pipeline, AWindowWithoutTransfersAsksForTheCallWhole) {
  // Raw texts are kept here, because this reply asks for something instead of carrying a result
  // that result_of_reply could parse.
  std::vector<std::string> replies;
  // The fixture's pipeline was built without tickets, unlike the one of TransferPipeline, so it
  // has nowhere to receive content sent apart.
  m_pipeline.handle(wire("write_text_file", trusted, R"({"path":"/x"})", false, {}, "content"),
                    [&](std::string reply) { replies.push_back(std::move(reply)); });
  EXPECT_EQ(replies, std::vector<std::string>{std::string(send_whole_reply)});
}

// Calls go to their own window's pipeline; a call whose window is not
// known (closed, or a mark no window has) to one that refuses at once.
TEST_F(Pipeline, CallsGoToTheirOwnWindowAndUnknownWindowsAreRefused) {
  ImmediateWorkQueue popup_files;
  std::optional<Origin> popup_top = parse_origin(trusted);
  // The fixture owns m_pipeline, so this shared_ptr gets a deleter that does nothing; the default
  // one would destroy the member a second time.
  auto main = std::shared_ptr<CallPipeline>(&m_pipeline, [](CallPipeline*) {});
  auto popup = std::make_shared<CallPipeline>(CallerContext{parse_origin(server_url), [&] { return popup_top; }},
                                              CommandContext{m_state, m_dialogs, popup_files}, m_operations);
  // Its window reports no top document, so even a call from the trusted origin is refused. That
  // makes it a fit target for marks that match no window.
  auto unknown = std::make_shared<CallPipeline>(
      CallerContext{parse_origin(server_url), [] { return std::optional<Origin>(); }},
      CommandContext{m_state, m_dialogs, popup_files}, m_operations);
  CallRoutes routes(main, unknown);
  routes.add("a1", popup);
  const auto marked = [](std::string mark) {
    // Written by hand, because wire() has no place for the third element of the frame line that
    // holds the mark.
    return std::string("[\"") + trusted + "\",[],\"" + mark + "\"]\n[\"dir_exists\",false,null]\n{\"path\":\"/\"}";
  };
  EXPECT_EQ(routes.route(wire("dir_exists", trusted, R"({"path":"/"})")), main);
  EXPECT_EQ(routes.route(marked("a1")), popup);
  EXPECT_EQ(routes.route(marked("b2")), unknown);
  EXPECT_EQ(routes.route("nonsense"), main) << "judged, and refused, by the main window's pipeline";
  // The local pointer was the last owner, and the next line finds the popup gone: the routes must
  // not keep a window's pipeline alive by themselves.
  popup.reset();
  EXPECT_EQ(routes.route(marked("a1")), unknown) << "a closed window's calls";

  std::vector<CommandResult> answers;
  // The pointer returned by route lives until the end of this statement, which keeps the pipeline
  // alive while it handles the call.
  routes.route(marked("b2"))->handle(marked("b2"), [&](std::string reply) {
    answers.push_back(testing::result_of_reply(reply));
  });
  // The same message would be allowed in the popup; only the window it was routed to makes it a
  // refusal.
  EXPECT_EQ(answers, std::vector<CommandResult>{command_failure("Command dir_exists not allowed by ACL")});
}

TEST_F(Pipeline, HostOperationsReceiveTheCallerAndTheParsedObject) {
  // The answer itself is not compared, but only() still checks that there is exactly one.
  only(wire("host:dialog|message", trusted, R"({"message":"é"})"));
  ASSERT_EQ(m_operations.calls.size(), 1u);
  // The class is worked out from the origins on the wire; the message itself does not state it.
  EXPECT_EQ(m_operations.calls[0].caller, PageClass::trusted_server);
  EXPECT_EQ(m_operations.calls[0].arguments, json({{"message", "é"}}));
}

TEST_F(Pipeline, WritesThenReadsThroughTheWire) {
  const testing::TempDir folder;
  const std::string path = folder / "note.txt";
  // The CRLF and the character outside ASCII show whether line ends or encoding change on the way
  // to the file and back.
  const json write{{"path", path}, {"content", "Ligne\r\n✓"}};
  // A write that succeeds answers JSON null, so the result has a value and that value is null.
  EXPECT_EQ(*only(wire("write_text_file", trusted, write.dump())), nullptr);
  EXPECT_EQ(*only(wire("read_text_file", trusted, json{{"path", path}}.dump())), "Ligne\r\n✓");
}

// The host's own calls on a page's behalf are read like the relay's.
TEST_F(Pipeline, CallsWrittenByTheHostAreReadAsTheRelays) {
  EXPECT_EQ(*only(encode_wire_call("dir_exists", trusted, json{{"path", "/"}})), true);
  // The message needs a name of its own: the decoded call refers to its text, which must outlive
  // the checks below.
  const std::string message =
      encode_wire_call("host:opener|open_url", "https://a.example", json::object(), {"https://b.example"});
  const auto call = decode_wire_call(message);  // points into the message
  ASSERT_TRUE(call);
  EXPECT_EQ(call->name, "host:opener|open_url");
  EXPECT_EQ(call->frame_origin, "https://a.example");
  EXPECT_EQ(call->ancestor_origins, std::vector<std::string>{"https://b.example"});
  // An origin was listed above the frame, so it cannot be the top document; with an empty list it
  // would count as one.
  EXPECT_FALSE(call->top_frame);
  EXPECT_FALSE(call->bytes_payload);
  // The host's message asks for no upload, which decodes as an absent key and not as an empty
  // name.
  EXPECT_FALSE(call->upload_key);
  EXPECT_EQ(call->arguments_text, "{}");
}

// A popup's top document sends its window's mark as a third element of
// the frame line; anything else there makes the call malformed.
TEST(WireCall, TheWindowMarkIsReadFromTheFrameLineAlone) {
  const std::string rest = "\n[\"dir_exists\",false,null]\n{}";
  const auto marked = decode_wire_call(R"(["https://a.example",[],"0123abcd"])" + rest);
  ASSERT_TRUE(marked);
  EXPECT_EQ(marked->window_mark, "0123abcd");
  EXPECT_EQ(window_mark_of(R"(["https://a.example",[],"0123abcd"])" + rest), "0123abcd");
  // No mark at all is well formed and reads as empty, which is how the main window's calls look to
  // the routes.
  EXPECT_EQ(decode_wire_call(R"(["https://a.example",[]])" + rest)->window_mark, "");
  // First a mark that is not a string, then a fourth element: each spoils the whole call rather
  // than only the mark.
  for (const std::string frame : {R"(["https://a.example",[],5])", R"(["https://a.example",[],"m","n"])"}) {
    EXPECT_EQ(decode_wire_call(frame + rest).error(), malformed_call_text) << frame;
    // window_mark_of has no failure to report, so a malformed line gives the same empty mark as a
    // line without one. Routing then picks the main pipeline, which refuses the call when it
    // decodes it.
    EXPECT_EQ(window_mark_of(frame + rest), "") << frame;
  }
  EXPECT_EQ(window_mark_of("pas un appel"), "");
}

TEST(WireReply, FailuresAndResultsAreTaggedAndWrittenOnce) {
  // Filled beforehand to show that encode_reply replaces the buffer's content; appending would
  // leave stale in front of the tag.
  std::string out = "stale";
  encode_reply(out, CommandResult(json{{"a", "é"}}));
  // The tag 1 or 0 comes first and plain JSON follows. Accents stay as UTF-8, while quotes inside
  // the text are escaped, as the failure below shows.
  EXPECT_EQ(out, R"(1{"a":"é"})");
  encode_reply(out, command_failure("Lecture \"impossible\""));
  EXPECT_EQ(out, R"(0"Lecture \"impossible\"")");
}

TEST(WireReply, LargeResultsArePreparedForTransfer) {
  const std::size_t threshold = 16;
  // Mixes what an encoder could alter: a byte-order mark, quotes, CRLF, a backslash, and
  // characters of two and four UTF-8 bytes.
  const std::string text = "\xEF\xBB\xBF\"quoted\"\r\n\\ é \xF0\x9D\x84\x9E and more";

  // Five letters, seven bytes with the quotes: under the threshold of 16 either way, so the reply
  // is an ordinary answer.
  const PreparedReply small = prepare_reply(CommandResult("short"), threshold);
  EXPECT_EQ(small.kind, PreparedReply::Kind::answer);
  EXPECT_EQ(small.text, R"(1"short")");

  // A text goes as it is: no JSON escape.
  const PreparedReply large_text = prepare_reply(CommandResult(text), threshold);
  EXPECT_EQ(large_text.kind, PreparedReply::Kind::text_transfer);
  EXPECT_EQ(large_text.text, text);

  const json listing = json::array({"a-very-long-name.md", "another-long-name.md"});
  const PreparedReply large_json = prepare_reply(CommandResult(listing), threshold);
  EXPECT_EQ(large_json.kind, PreparedReply::Kind::json_transfer);
  // Compared after parsing, so the spacing of the JSON text does not matter; the plain text above
  // must match byte for byte.
  EXPECT_EQ(json::parse(large_json.text), listing);

  // Failures are always answers, whatever their length.
  const PreparedReply failure = prepare_reply(command_failure(text), threshold);
  // The same text as a result became a transfer, so it is the failure, not the size, that decides
  // here.
  EXPECT_EQ(failure.kind, PreparedReply::Kind::answer);
  EXPECT_EQ(testing::result_of_reply(failure.text).error(), text);
}

// Runs queued file work only when told to, on the test's thread; keeps
// the page's order as the window's queue does.
struct DeferredWorkQueue : WorkQueue {
  // Nothing runs here: the call takes its place in order, which hands it to jobs once no earlier
  // call holds it back.
  void run(FileWork work, Responder responder, WorkKind kind, std::string = {}) override {
    order.add(std::move(work), std::move(responder), kind);
  }
  // The work also waits for its input, such as content still being uploaded. Calls added after it
  // stay behind it in order, even if they are ready themselves.
  void run_after(std::shared_ptr<WorkInput> input, FileWork work, Responder responder, WorkKind kind,
                 std::string = {}) override {
    order.add(std::move(work), std::move(responder), kind, std::move(input));
  }
  void run_all() {
    // The list is taken out first, because answering may bring new work. That work lands in the
    // emptied jobs and waits for the next run_all, instead of growing the vector under the loop.
    // The clear makes the moved-from vector certain to be empty.
    auto now = std::move(jobs);
    jobs.clear();
    for (auto& job : now) job.responder.answer(job.work());
  }
  struct Job {
    FileWork work;
    Responder responder;
  };
  std::vector<Job> jobs;
  // Called when a call's turn has come. The lambda holds this, so the queue must stay where it was
  // built, and jobs is declared first because the lambda fills it.
  PageCallOrder order{[this](FileWork work, Responder responder, WorkKind, std::string) {
    jobs.push_back({std::move(work), std::move(responder)});
  }};
};

// Answers every host operation with a large JSON value.
struct LargeAnswers : HostOperations {
  // 100000 numbers of three digits with their commas and the wrapping come to 400010 bytes of
  // JSON, which the tests below receive as a transfer.
  void run(std::string_view, const CallArguments&, PageClass, Responder responder) override {
    responder.answer(json{{"rgba", json(std::vector<int>(100000, 255))}});
  }
};

// Records which transfers the host was asked to push into the top document.
struct RecordingPush : ResultPush {
  // Only notes the address. The ticket behind it stays unused, so a test can redeem it in the
  // host's place.
  void push(const std::string& address) override { addresses.push_back(address); }
  std::vector<std::string> addresses;
};

// The pipeline with everything large results need: tickets, a push into the top document, and file
// work that waits for run_all. Tests send a call, change something while it is pending, let the
// work run, then look at the raw replies, the tickets and the pushed addresses.
class TransferPipeline : public ::testing::Test {
 protected:
  void SetUp() override { testing::set_variable("BRINDLEX_SERVER_URL", server_url); }
  void TearDown() override { testing::unset_variable("BRINDLEX_SERVER_URL"); }

  // The page's replies go to m_replies, in order.
  void send(const std::string& message) {
    // Captures the fixture rather than a local, since a reply may come long after send returns,
    // during run_all or an upload. Replies add up until a test clears them.
    m_pipeline.handle(message, [this](std::string reply) { m_replies.push_back(std::move(reply)); });
  }

  // Only for calls answered while they are being handled, such as refusals, host operations here
  // and upload tickets. File work has no reply before run_all and would fail the count.
  std::string only(const std::string& message) {
    m_replies.clear();
    send(message);
    EXPECT_EQ(m_replies.size(), 1u) << "a call is answered exactly once";
    return m_replies.empty() ? std::string() : m_replies.front();
  }

  // The ticket's path from a "t", "j" or "u" reply.
  static std::string path_of(const std::string& reply, char tag) {
    // These checks record a failure but go on, so the last line must cope with any reply: one too
    // short gives an empty path instead of an out-of-range substr. Otherwise the result is a slash
    // and what follows transfer_root, the form redeem takes.
    EXPECT_EQ(reply.substr(0, 1), std::string(1, tag)) << reply.substr(0, 80);
    EXPECT_TRUE(reply.substr(1).starts_with(transfer_root)) << reply.substr(0, 80);
    return reply.size() > 1 + transfer_root.size() ? "/" + reply.substr(1 + transfer_root.size()) : "";
  }

  const testing::TempDir m_folder;
  std::vector<std::string> m_replies;
  // The tickets' clock. It moves only when a test adds to it, so expiry needs no real waiting.
  std::chrono::steady_clock::time_point m_now{};
  LargeAnswers m_operations;
  AppState m_state{std::nullopt};
  NoDialogs m_dialogs;
  DeferredWorkQueue m_files;
  TransferTickets m_tickets{[this] { return m_now; }, fill_random_bytes};
  RecordingPush m_push;
  std::optional<Origin> m_committed_top = parse_origin(trusted);
  // Stands for the document now in the window: a test raises it to act out a reload, which leaves
  // the origin unchanged.
  unsigned m_generation = 0;
  // Built last, after the tickets, the push and the queue it points to. Both callbacks read the
  // fixture at the time of the call, so tests can change the top document or the generation in
  // between.
  CallPipeline m_pipeline{CallerContext{parse_origin(server_url), [this] { return m_committed_top; },
                                        [this] { return m_generation; }},
                          CommandContext{m_state, m_dialogs, m_files}, m_operations, &m_tickets, &m_push};
};

// Text with a byte-order mark, accents, a character outside the basic
// plane and line breaks, larger than the transfer threshold.
std::string large_text() {
  // Lines are added until the size passes the threshold, so the text is over it by at most one
  // line and follows the constant if that changes.
  std::string text = "\xEF\xBB\xBF";
  while (text.size() <= transfer_threshold) text += "Élodie paie 5,50 € \xF0\x9D\x84\x9E \"guillemets\"\r\n";
  return text;
}

// A frame of the server's own page fetches its large result.
TEST_F(TransferPipeline, LargeTextResultIsFetchedOnceByItsOwnOrigin) {
  const std::string path = m_folder / "table.md";
  const std::string text = large_text();
  testing::write_bytes(path, text);

  // The trusted origin listed above makes the caller a frame and not the top document, so the
  // reply is a ticket to fetch and nothing is pushed.
  send(wire("read_text_file", trusted, json{{"path", path}}.dump(), false, {trusted}));
  m_files.run_all();
  ASSERT_EQ(m_replies.size(), 1u);
  const std::string ticket = path_of(m_replies[0], 't');

  // A refused attempt must not use up the ticket: after these two, the rightful origin still gets
  // its result.
  EXPECT_EQ(m_tickets.redeem(ticket, stranger, "GET").error(), TransferTickets::other_origin_text);
  EXPECT_EQ(m_tickets.redeem(ticket, "", "GET").error(), TransferTickets::other_origin_text) << "no Origin: nobody's";
  auto fetched = m_tickets.redeem(ticket, trusted, "GET");
  ASSERT_TRUE(fetched) << fetched.error();
  // A reference into fetched, which therefore has to stay in scope for the checks below.
  const auto& body = std::get<TransferTickets::Download>(*fetched).body;
  EXPECT_EQ(body.kind, PreparedReply::Kind::text_transfer);
  EXPECT_EQ(body.text, text) << "the text, byte for byte, unescaped";
  EXPECT_EQ(m_tickets.redeem(ticket, trusted, "GET").error(), TransferTickets::unknown_text) << "used once";
  EXPECT_TRUE(m_push.addresses.empty());
}

// The top document gets its large results pushed; a text with a NUL,
// which a piece cannot carry, is fetched instead.
TEST_F(TransferPipeline, LargeResultsArePushedIntoTheTopDocument) {
  const std::string path = m_folder / "table.md";
  testing::write_bytes(path, large_text());
  // No origin above the caller, so this is the top document and the result is pushed.
  send(wire("read_text_file", trusted, json{{"path", path}}.dump()));
  m_files.run_all();
  ASSERT_EQ(m_replies.size(), 1u);
  // Capital T announces a push, small t a ticket the page fetches itself; the address after the
  // tag is the one given to the host.
  EXPECT_EQ(m_replies[0][0], 'T');
  ASSERT_EQ(m_push.addresses.size(), 1u);
  EXPECT_EQ(m_push.addresses[0], m_replies[0].substr(1));

  // Adding the character appends one NUL byte to the file; a "\0" literal would add nothing.
  testing::write_bytes(path, large_text() + '\0');
  m_replies.clear();
  send(wire("read_text_file", trusted, json{{"path", path}}.dump()));
  m_files.run_all();
  ASSERT_EQ(m_replies.size(), 1u);
  EXPECT_EQ(m_replies[0][0], 't');
  // Still the one address of the first read, so the second result was not pushed.
  EXPECT_EQ(m_push.addresses.size(), 1u);
}

// A read that finishes after its document has gone (a reload of the same
// page) leaves nothing for the new one: no ticket, no push.
TEST_F(TransferPipeline, ALargeResultForADocumentThatHasGoneIsDropped) {
  const std::string path = m_folder / "table.md";
  testing::write_bytes(path, large_text());
  // Both ways out are tried: the push for the top document and the ticket for a frame.
  for (const bool top : {true, false}) {
    m_replies.clear();
    send(top ? wire("read_text_file", trusted, json{{"path", path}}.dump())
             : wire("read_text_file", trusted, json{{"path", path}}.dump(), false, {trusted}));
    // Has to fall between the call and run_all: the read is accepted for the old document and
    // finishes under the new one.
    ++m_generation;
    m_files.run_all();
    ASSERT_EQ(m_replies.size(), 1u) << "answered all the same, for nobody";
    EXPECT_EQ(testing::result_of_reply(m_replies[0]), command_failure(TransferTickets::page_left_text)) << top;
    EXPECT_TRUE(m_tickets.empty()) << top;
    EXPECT_TRUE(m_push.addresses.empty()) << top;
  }
}

TEST_F(TransferPipeline, LargeJsonResultIsFetchedByTicket) {
  // The window must show the built-in page, or its own frame would be refused like the left page
  // in the cases above.
  m_committed_top = parse_origin(embedded);
  // LargeAnswers replies at once, so only() works without run_all. The tag j tells the page to
  // parse what it fetches, where t means plain text.
  const std::string ticket = path_of(only(wire("host:image|rgba", embedded, "{}", false, {embedded})), 'j');
  auto fetched = m_tickets.redeem(ticket, embedded, "GET");
  ASSERT_TRUE(fetched) << fetched.error();
  const auto& body = std::get<TransferTickets::Download>(*fetched).body;
  EXPECT_EQ(body.kind, PreparedReply::Kind::json_transfer);
  EXPECT_EQ(json::parse(body.text).at("rgba").size(), 100000u);
}

TEST_F(TransferPipeline, RefusedCallersGetNoTicket) {
  const std::string path = m_folder / "table.md";
  // The file exists, so the refusals below cannot come from a failed read.
  testing::write_bytes(path, large_text());
  EXPECT_EQ(only(wire("read_text_file", stranger, json{{"path", path}}.dump())),
            R"(0"Command read_text_file not allowed by ACL")");
  EXPECT_EQ(only(wire("write_text_file", stranger, json{{"path", path}}.dump(), false, {}, "content")),
            R"(0"Command write_text_file not allowed by ACL")");
  // The refusal comes before any work is queued or ticket issued, for the read as for the upload.
  EXPECT_TRUE(m_files.jobs.empty());
  EXPECT_TRUE(m_tickets.empty());
}

// The write keeps its place among the page's calls until its content has
// come: a read sent right after it, without waiting, reads what it wrote.
TEST_F(TransferPipeline, UploadedContentIsWrittenInItsPlace) {
  const std::string path = m_folder / "table.md";
  const std::string text = large_text();
  // The page sends the path now and names content as still to come; the reply is the address to
  // post it to.
  const std::string upload =
      path_of(only(wire("write_text_file", trusted, json{{"path", path}}.dump(), false, {}, "content")), 'u');
  m_replies.clear();
  send(wire("read_text_file", trusted, json{{"path", path}}.dump()));
  // The read is complete but stuck behind the write, which still lacks its content.
  EXPECT_TRUE(m_replies.empty());
  EXPECT_TRUE(m_files.jobs.empty()) << "nothing reaches the file queue before the content";

  // Neither a wrong origin nor a wrong method uses up the ticket, so the proper POST below still
  // works.
  EXPECT_EQ(m_tickets.redeem(upload, stranger, "POST").error(), TransferTickets::other_origin_text);
  EXPECT_EQ(m_tickets.redeem(upload, trusted, "GET").error(), TransferTickets::wrong_method_text);
  auto posted = m_tickets.redeem(upload, trusted, "POST");
  ASSERT_TRUE(posted) << posted.error();
  std::vector<std::string> upload_answers;
  // The write is answered to the request that brings the content, so its reply lands here and not
  // in m_replies.
  const auto record = [&upload_answers](std::string reply) { upload_answers.push_back(std::move(reply)); };
  // The whole text comes in a single piece, which completes the input and releases both waiting
  // calls.
  EXPECT_EQ(std::get<TransferTickets::Upload>(*posted).upload->add_piece(0, 1, text, text.size(), record), true);
  EXPECT_EQ(m_tickets.redeem(upload, trusted, "POST").error(), TransferTickets::unknown_text) << "used once";

  ASSERT_EQ(m_files.jobs.size(), 2u) << "the write, then the read";
  m_files.run_all();
  // The tag of a success followed by JSON null, the answer of a write.
  EXPECT_EQ(upload_answers, std::vector<std::string>{"1null"});
  EXPECT_EQ(testing::read_bytes(path), text);
  // Only the read answers through m_replies; run in order, it finds the text just written.
  ASSERT_EQ(m_replies.size(), 1u);
  // Pushed into the top document, which the host redeems the ticket for.
  auto read = m_tickets.redeem(path_of(m_replies[0], 'T'), trusted, "GET");
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(std::get<TransferTickets::Download>(*read).body.text, text);
}

TEST_F(TransferPipeline, ArgumentFailuresAreAnsweredWithoutTicket) {
  // What is wrong with the rest of the arguments is found before a ticket is issued, so the page
  // does not upload content for a call that cannot succeed.
  EXPECT_EQ(only(wire("write_text_file", trusted, "{}", false, {}, "content")),
            R"(0"invalid args `path` for command `write_text_file`: command write_text_file missing required key path")");
  EXPECT_EQ(only(wire("write_text_file", trusted, "[1]", false, {}, "content")),
            R"(0"invalid args for command `write_text_file`: expected an object, found an array")");
  EXPECT_EQ(only(wire("read_text_file", trusted, R"({"path":"/x"})", false, {}, "path")),
            R"(0"invalid args for command `read_text_file`: no argument `path` of this call can be sent apart")");
  // A host operation is tried from an allowed page, so the failure is about the argument and not
  // about the caller.
  m_committed_top = parse_origin(embedded);
  EXPECT_EQ(only(wire("host:image|rgba", embedded, "{}", false, {}, "content")),
            R"(0"invalid args for command `host:image|rgba`: no argument `content` of this call can be sent apart")");
  EXPECT_TRUE(m_files.jobs.empty());
  EXPECT_TRUE(m_tickets.empty());
}

// An upload that never comes holds the page's calls until its ticket
// expires; the write then fails without touching the file.
TEST_F(TransferPipeline, ExpiredUploadFailsTheWrite) {
  const std::string path = m_folder / "table.md";
  // Known content, so that a write with empty or partial text would show at the end.
  testing::write_bytes(path, "ancien");
  const std::string upload =
      path_of(only(wire("write_text_file", trusted, json{{"path", path}}.dump(), false, {}, "content")), 'u');
  EXPECT_TRUE(m_files.jobs.empty());
  // Exactly one lifetime is enough: a ticket counts as expired at the limit, not only beyond it.
  m_now += TransferTickets::lifetime;
  // Moving the clock alone does nothing; this call drops the ticket, which abandons the upload and
  // lets the waiting write through.
  m_tickets.drop_expired();
  EXPECT_TRUE(m_tickets.empty());
  ASSERT_EQ(m_files.jobs.size(), 1u) << "passed on as soon as abandoned";
  // The write runs without its content and has to fail before it opens the file for writing.
  m_files.run_all();
  EXPECT_EQ(testing::read_bytes(path), "ancien");
  EXPECT_EQ(m_tickets.redeem(upload, trusted, "POST").error(), TransferTickets::unknown_text);
}

}  // namespace
}  // namespace brindlex
