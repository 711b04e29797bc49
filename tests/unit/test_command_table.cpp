/*
 * Sends named calls through handle_command and checks what the page would be answered. A Responder
 * decodes each reply into an Outcome, which the helpers then unpack as one success value or one
 * failure text. The fake dialogs, the state and the work queue reach the commands through one
 * shared context. File commands answer before dispatch returns, while pickers stay pending until
 * the test closes their dialog, so an Outcome must stay alive until its last answer has come.
 */
#include "bridge/command_table.hpp"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "case_names.hpp"
#include "environment_variables.hpp"
#include "expected_errors.hpp"
#include "replies.hpp"
#include "temp_dir.hpp"

namespace brindlex {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

// Records what the pickers ask for and leaves each dialog open until the
// test closes it.
class FakeDialogs : public FileDialogs {
 public:
  // Pushes to both vectors together, so a given index names the same dialog in each. Returning
  // without calling on_closed is what leaves the command unanswered.
  void show(DialogRequest request, std::move_only_function<void(DialogAnswer)> on_closed) override {
    requests.push_back(std::move(request));
    open.push_back(std::move(on_closed));
  }

  // Closes one dialog, in whatever order the test likes: the slot is nulled rather than erased, so
  // later indexes keep their meaning. An index that was never opened throws from at(), and each
  // may be closed once, since calling an empty std::move_only_function is undefined.
  void close(std::size_t index, DialogAnswer answer) {
    auto on_closed = std::move(open.at(index));
    open.at(index) = nullptr;
    on_closed(std::move(answer));
  }

  std::vector<DialogRequest> requests;
  std::vector<std::move_only_function<void(DialogAnswer)>> open;
};

struct Outcome {
  // Tells whether the name was known, not whether the command succeeded: a call refused for its
  // arguments is handled too.
  bool handled = false;
  std::vector<CommandResult> answers;  // every answer the page would receive
};

class CommandTable : public ::testing::Test {
 protected:
  // Plays the host: hands the call over and, when the table does not know
  // the name, rejects it with the not-found text.
  void dispatch(std::string name, CallArguments arguments, Outcome& outcome) {
    // The responder keeps a reference to the caller's Outcome. For a picker it is used after
    // dispatch has returned, so that Outcome has to be declared in the test itself.
    Invocation call{std::move(name), std::move(arguments), Responder([&outcome](PreparedReply reply) {
                      outcome.answers.push_back(testing::result_of_reply(reply));
                    })};
    // std::move only permits the table to take the call. When the result is false, the next line
    // still reads the name and the responder, so the table must leave both in place for a name it
    // does not know.
    outcome.handled = handle_command(std::move(call), m_context);
    if (!outcome.handled) call.responder.answer(command_failure(not_found_text(call.name)));
  }

  // Suits commands that answer before dispatch returns, because the responder refers to this
  // local. A picker answers later and has to go through dispatch with an Outcome of the test's
  // own.
  Outcome run(std::string name, CallArguments arguments) {
    Outcome outcome;
    dispatch(std::move(name), std::move(arguments), outcome);
    return outcome;
  }

  // The single answer of a call; a second answer, or none, fails the test.
  static const CommandResult& only_answer(const Outcome& outcome) {
    // EXPECT_EQ records the failure but goes on, so something must be returned even with no
    // answer. Being static, this placeholder outlives the call; otherwise the reference points
    // into the outcome and lives as long as it does.
    static const CommandResult none = command_failure("(no answer)");
    EXPECT_EQ(outcome.answers.size(), 1u) << "a call must be answered exactly once";
    return outcome.answers.empty() ? none : outcome.answers.front();
  }

  static std::string failure_of(const Outcome& outcome) {
    const CommandResult& result = only_answer(outcome);
    return result ? "(success: " + result->dump() + ")" : result.error();
  }

  static json value_of(const Outcome& outcome) {
    const CommandResult& result = only_answer(outcome);
    // The text streamed after EXPECT_TRUE is evaluated only when the check fails, so error() is
    // not asked of a success.
    EXPECT_TRUE(result) << result.error();
    return result ? *result : json("(failure)");
  }

  AppState m_state{std::nullopt};
  FakeDialogs m_dialogs;
  ImmediateWorkQueue m_files;
  // Declared last because it is built from the three members above, and members are initialised in
  // declaration order. It has to refer to them, not copy them: a test sets m_state.startup_path
  // afterwards and expects the command to see it.
  CommandContext m_context{m_state, m_dialogs, m_files};
};

// --- names -------------------------------------------------------------

class CommandTableUnknownName : public CommandTable, public ::testing::WithParamInterface<const char*> {};

TEST_P(CommandTableUnknownName, HostAnswersNotFoundWithTheNameAsSent) {
  const Outcome outcome = run(GetParam(), json::object());
  EXPECT_FALSE(outcome.handled);
  // The name is echoed unchanged, so "get_server_url " keeps its trailing space and the empty name
  // leaves two spaces in a row after "Command".
  EXPECT_EQ(failure_of(outcome), "Command " + std::string(GetParam()) + " not found");
  EXPECT_FALSE(is_command_name(GetParam()));
}

// Near misses on case, length, spacing and punctuation show that names match exactly. The cases
// are numbered by GoogleTest, since values with a hyphen, a space or no characters cannot serve as
// test names.
INSTANTIATE_TEST_SUITE_P(Names, CommandTableUnknownName,
                         ::testing::Values("Read_text_file", "READ_TEXT_FILE", "read_text_files", "read_text_fil",
                                           "get_server_url ", "pick-directory", ""));

TEST(CommandNames, TheTenCommandsAreKnown) {
  for (const char* name : {"get_server_url", "open_from_arg", "read_text_file", "write_text_file", "list_dir",
                           "dir_exists", "associate_files", "pick_directory", "pick_open_path", "pick_save_path"}) {
    EXPECT_TRUE(is_command_name(name)) << name;
  }
}

// --- argument failures ---------------------------------------------------

struct ArgumentCase {
  const char* name;
  const char* command;
  std::optional<json> arguments;  // absent: the page sent bytes
  const char* expected;
};

class CommandTableArguments : public CommandTable, public ::testing::WithParamInterface<ArgumentCase> {};

TEST_P(CommandTableArguments, RejectedWithTheFirstFailingKeyAndNothingRuns) {
  const auto& param = GetParam();
  const CallArguments arguments = param.arguments ? CallArguments(*param.arguments) : CallArguments(BytesPayload{});

  const Outcome outcome = run(param.command, arguments);

  EXPECT_TRUE(outcome.handled);
  EXPECT_EQ(failure_of(outcome), param.expected);
  EXPECT_TRUE(m_dialogs.requests.empty()) << "no dialog may open on a bad argument";
}

// Keys are checked in the command's own order and the first bad one is reported: with path 1 and
// content 2, the text names path and the number 1. list_dir given just a wrong ext still complains
// of the absent path. A null value counts as present with the wrong type, not as missing, and a
// bytes payload has its own wording.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandTableArguments,
    ::testing::Values(
        ArgumentCase{"read_missing", "read_text_file", json::object(),
                     "invalid args `path` for command `read_text_file`: command read_text_file missing required key path"},
        ArgumentCase{"read_key_is_case_sensitive", "read_text_file", json{{"Path", "/tmp"}},
                     "invalid args `path` for command `read_text_file`: command read_text_file missing required key path"},
        ArgumentCase{"read_null", "read_text_file", json{{"path", nullptr}},
                     "invalid args `path` for command `read_text_file`: expected a string, found null"},
        ArgumentCase{"read_number", "read_text_file", json{{"path", 5}},
                     "invalid args `path` for command `read_text_file`: expected a string, found the number 5"},
        ArgumentCase{"read_boolean", "read_text_file", json{{"path", true}},
                     "invalid args `path` for command `read_text_file`: expected a string, found the boolean true"},
        ArgumentCase{"read_array", "read_text_file", json{{"path", json::array({"a"})}},
                     "invalid args `path` for command `read_text_file`: expected a string, found an array"},
        ArgumentCase{"read_object", "read_text_file", json{{"path", json{{"a", "b"}}}},
                     "invalid args `path` for command `read_text_file`: expected a string, found an object"},
        ArgumentCase{"write_neither_key_reports_path", "write_text_file", json::object(),
                     "invalid args `path` for command `write_text_file`: command write_text_file missing required key path"},
        ArgumentCase{"write_both_wrong_reports_path", "write_text_file", json{{"path", 1}, {"content", 2}},
                     "invalid args `path` for command `write_text_file`: expected a string, found the number 1"},
        ArgumentCase{"write_content_missing", "write_text_file", json{{"path", "/nonexistent/x"}},
                     "invalid args `content` for command `write_text_file`: command write_text_file missing required key content"},
        ArgumentCase{"list_ext_missing", "list_dir", json{{"path", "."}},
                     "invalid args `ext` for command `list_dir`: command list_dir missing required key ext"},
        ArgumentCase{"list_path_before_ext", "list_dir", json{{"ext", 3}},
                     "invalid args `path` for command `list_dir`: command list_dir missing required key path"},
        ArgumentCase{"dir_exists_float", "dir_exists", json{{"path", 1.5}},
                     "invalid args `path` for command `dir_exists`: expected a string, found the number 1.5"},
        ArgumentCase{"save_without_filename", "pick_save_path", json::object(),
                     "invalid args `filename` for command `pick_save_path`: command pick_save_path missing required key filename"},
        ArgumentCase{"save_filename_null", "pick_save_path", json{{"filename", nullptr}},
                     "invalid args `filename` for command `pick_save_path`: expected a string, found null"},
        ArgumentCase{"read_bytes_payload", "read_text_file", std::nullopt,
                     "invalid args `path` for command `read_text_file`: command read_text_file expected a value "
                     "for key path but the IPC call used a bytes payload"},
        ArgumentCase{"write_bytes_payload", "write_text_file", std::nullopt,
                     "invalid args `path` for command `write_text_file`: command write_text_file expected a value "
                     "for key path but the IPC call used a bytes payload"},
        ArgumentCase{"save_bytes_payload", "pick_save_path", std::nullopt,
                     "invalid args `filename` for command `pick_save_path`: command pick_save_path expected a value "
                     "for key filename but the IPC call used a bytes payload"}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(CommandTable, WriteWithBadContentCreatesNoFile) {
  const TempDir dir;
  const Outcome outcome = run("write_text_file", json{{"path", dir / "out.txt"}, {"content", 5}});
  EXPECT_EQ(failure_of(outcome),
            "invalid args `content` for command `write_text_file`: expected a string, found the number 5");
  EXPECT_FALSE(fs::exists(dir / "out.txt"));
}

// --- commands run through the table ----------------------------------------

TEST_F(CommandTable, FileCommandsRunAndIgnoreExtraMembers) {
  const TempDir dir;
  const std::string path = dir / "note.md";

  // The later calls build on this one: the file written here is the one read, listed and tested
  // below. A successful write answers JSON null.
  EXPECT_EQ(value_of(run("write_text_file", json{{"path", path}, {"content", "caf\xC3\xA9"}, {"state", 1}})),
            json(nullptr));
  EXPECT_EQ(read_bytes(path), "caf\xC3\xA9");
  EXPECT_EQ(value_of(run("read_text_file", json{{"path", path}, {"content", "ignored"}, {"app", "x"}})),
            json("caf\xC3\xA9"));
  EXPECT_EQ(value_of(run("list_dir", json{{"path", dir.path().string()}, {"ext", ".md"}, {"extra", true}})),
            json::array({"note.md"}));
  EXPECT_EQ(value_of(run("dir_exists", json{{"path", dir.path().string()}})), json(true));
  EXPECT_EQ(value_of(run("dir_exists", json{{"path", path}})), json(false));
}

TEST_F(CommandTable, CommandFailuresComeBackAsText) {
  const TempDir dir;
  const std::string missing = dir / "absent.md";
  EXPECT_EQ(failure_of(run("read_text_file", json{{"path", missing}})),
            "Lecture impossible de " + missing + " : " + testing::missing_file_error());
  EXPECT_EQ(failure_of(run("list_dir", json{{"path", missing}, {"ext", ""}})),
            "Lecture du dossier " + missing + " impossible : " + testing::missing_file_error());
  // The parent folder is absent and is not created for the write. The literal is split after \x89
  // because a hex escape takes every hex digit that follows, and the c of "criture" is one.
  EXPECT_EQ(failure_of(run("write_text_file", json{{"path", dir / "absent/x.md"}, {"content", ""}})),
            "\xC3\x89" "criture impossible : " + testing::missing_folder_error());
}

TEST_F(CommandTable, NulInAJsonPathNeverReachesTheSystem) {
  const TempDir dir;
  write_bytes(dir / "a", "secret");
  // The path goes on past the NUL, but a C interface would stop there and open the existing file
  // a. The failure shows that the whole string is checked first.
  const std::string path = dir / "a" + '\0' + "b";
  EXPECT_EQ(failure_of(run("read_text_file", json{{"path", path}})),
            "Lecture impossible de " + path + " : file name contained an unexpected NUL byte");
  EXPECT_EQ(value_of(run("dir_exists", json{{"path", dir.path().string() + '\0'}})), json(false));
}

TEST_F(CommandTable, GetServerUrlIgnoresWhateverArgumentsCome) {
  const char* saved = std::getenv("BRINDLEX_SERVER_URL");
  // Copied into a string at once, because changing the variable can invalidate the pointer getenv
  // returned.
  const std::optional<std::string> previous = saved ? std::optional<std::string>(saved) : std::nullopt;
  testing::set_variable("BRINDLEX_SERVER_URL", " https://fixe.example ");

  std::vector<json> answers;
  for (const CallArguments& arguments :
       {CallArguments(json::object()), CallArguments(json{{"server_url", "https://autre"}, {"x", 1}}),
        CallArguments(BytesPayload{})}) {
    answers.push_back(value_of(run("get_server_url", arguments)));
  }

  if (previous) {
    testing::set_variable("BRINDLEX_SERVER_URL", previous->c_str());
  } else {
    testing::unset_variable("BRINDLEX_SERVER_URL");
  }
  for (const json& answer : answers) EXPECT_EQ(answer, json("https://fixe.example"));
}

TEST_F(CommandTable, OpenFromArgTakesTheManagedStateNotThePageValue) {
  const TempDir dir;
  write_bytes(dir / "doc.txt", "contenu");
  m_state.startup_path = dir / "doc.txt";

  EXPECT_EQ(value_of(run("open_from_arg", json{{"state", json{{"startup_path", "/etc/hostname"}}}})),
            (json{{"content", "contenu"}, {"path", dir / "doc.txt"}}));
  // startup_path is not set again, and this second call answers null: the document is handed over
  // once. A bytes payload is no error here, as the command needs no key from the page.
  EXPECT_EQ(value_of(run("open_from_arg", CallArguments(BytesPayload{}))), json(nullptr));
}

// --- pickers -----------------------------------------------------------

struct PickerCase {
  const char* name;
  const char* command;
  std::optional<json> arguments;  // absent: the page sent bytes
  DialogKind kind;
  // Stays absent for the folder and open dialogs, even when the page sends a filename, as the open
  // case does.
  std::optional<std::string> suggested_name;
};

class CommandTablePicker : public CommandTable, public ::testing::WithParamInterface<PickerCase> {};

TEST_P(CommandTablePicker, AnswersOnlyWhenTheDialogCloses) {
  const auto& param = GetParam();
  const CallArguments arguments = param.arguments ? CallArguments(*param.arguments) : CallArguments(BytesPayload{});
  Outcome outcome;

  dispatch(param.command, arguments, outcome);

  EXPECT_TRUE(outcome.handled);
  EXPECT_TRUE(outcome.answers.empty()) << "answered before the dialog closed";
  ASSERT_EQ(m_dialogs.requests.size(), 1u);
  EXPECT_EQ(m_dialogs.requests[0].kind, param.kind);
  EXPECT_EQ(m_dialogs.requests[0].suggested_name, param.suggested_name);

  m_dialogs.close(0, DialogAnswer{});  // cancelled
  m_dialogs.open.clear();

  EXPECT_EQ(value_of(outcome), json(nullptr));
}

INSTANTIATE_TEST_SUITE_P(
    Pickers, CommandTablePicker,
    ::testing::Values(PickerCase{"directory", "pick_directory", json::object(), DialogKind::folder, std::nullopt},
                      PickerCase{"directory_ignores_bytes", "pick_directory", std::nullopt, DialogKind::folder,
                                 std::nullopt},
                      PickerCase{"open", "pick_open_path", json{{"filename", "x"}}, DialogKind::open_file,
                                 std::nullopt},
                      PickerCase{"save", "pick_save_path", json{{"filename", "rapport.md"}, {"app", 1}},
                                 DialogKind::save_file, "rapport.md"}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(CommandTable, OverlappingPickersAnswerTheirOwnCalls) {
  Outcome first, second;
  dispatch("pick_save_path", json{{"filename", "un.md"}}, first);
  dispatch("pick_save_path", json{{"filename", "deux.md"}}, second);
  ASSERT_EQ(m_dialogs.requests.size(), 2u);

  m_dialogs.close(1, DialogAnswer{});
  // Both calls end with the same null, so the values alone could not reveal a mix-up. Closing the
  // second dialog while the first stays unanswered is what shows that each callback belongs to its
  // own call.
  EXPECT_TRUE(first.answers.empty());
  m_dialogs.close(0, DialogAnswer{});
  m_dialogs.open.clear();

  EXPECT_EQ(value_of(first), json(nullptr));
  EXPECT_EQ(value_of(second), json(nullptr));
}

}  // namespace
}  // namespace brindlex
