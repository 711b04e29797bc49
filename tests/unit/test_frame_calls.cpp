/*
 * Sends calls through FrameCalls and a real CallPipeline and checks which answers are posted, and
 * to which frame. A message enters at received(), goes through the pipeline, and its answer comes
 * back through a ReplySink to the posting callback, which records it in m_posted. Each test must
 * call make_pipeline() before the first received(), because the handler dereferences m_pipeline.
 * With m_hold set, the answer and its sink wait in m_held, so a test can change the window before
 * giving the reply.
 */
#include "bridge/frame_calls.hpp"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "environment_variables.hpp"
#include "replies.hpp"
#include "temp_dir.hpp"

namespace brindlex {
namespace {

using nlohmann::json;

constexpr const char* server_url = "http://127.0.0.1:8080/app";
constexpr const char* server_origin = "http://127.0.0.1:8080";

struct NoDialogs : FileDialogs {
  void show(DialogRequest, std::move_only_function<void(DialogAnswer)> on_closed) override { on_closed({}); }
};
struct NoOperations : HostOperations {
  void run(std::string_view, const CallArguments&, PageClass, Responder responder) override { responder.answer("ran"); }
};

struct Posted {
  FrameTree::FrameId frame;
  std::string text;
};

// A window whose top shows the server's page, with a frame of a
// stranger's in it, both calling through the real pipeline.
class WindowCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::set_variable("BRINDLEX_SERVER_URL", server_url);
    testing::write_bytes(m_dir / "a.md", "contenu");
    commit(FrameTree::top, 1, server_url);
    // Frames are added after the top has committed, since a new document in the top drops the
    // frames of the one it replaces.
    m_calls->frames().frame_created(5, FrameTree::top);
    commit(5, 2, "http://localhost:9090/pub");
  }
  void TearDown() override { testing::unset_variable("BRINDLEX_SERVER_URL"); }

  void commit(FrameTree::FrameId frame, std::uint64_t navigation, const std::string& address) {
    m_calls->frames().navigation_started(frame, navigation, address);
    m_calls->frames().content_loading(frame, navigation);
  }
  // The page's text for reading a.md, from a document whose script reads `origin`.
  std::string read_call(std::string_view origin) const {
    // Four parts, one to a line: the call's id (3), the origin the script reports, the command's
    // head as a JSON array, then the arguments as JSON.
    return "3\n" + std::string(origin) + "\n[\"read_text_file\",false,null]\n" +
           json{{"path", m_dir / "a.md"}}.dump();
  }

  testing::TempDir m_dir;
  AppState m_state{std::nullopt};
  NoDialogs m_dialogs;
  NoOperations m_operations;
  ImmediateWorkQueue m_files;
  std::vector<Posted> m_posted;
  // Replies held back, to be given once the test has moved the window on.
  bool m_hold = false;
  // Declared before m_calls, so a held sink can still be called after a test has destroyed
  // m_calls.
  std::vector<std::pair<ReplySink, std::string>> m_held;
  std::unique_ptr<CallPipeline> m_pipeline;
  std::unique_ptr<FrameCalls> m_calls = std::make_unique<FrameCalls>(
      [this](std::string_view message, ReplySink reply) {
        if (!m_hold) return m_pipeline->handle(message, std::move(reply));
        // The inner sink refers to the parameter `reply`, so the pipeline has to answer before
        // handle() returns.
        m_pipeline->handle(message, [this, &reply](std::string text) { m_held.emplace_back(std::move(reply), text); });
      },
      [this](FrameTree::FrameId frame, std::string text) { m_posted.push_back({frame, std::move(text)}); });

  void make_pipeline() {
    // The top's address is asked for through m_calls at the time of the call, so the pipeline
    // follows later navigations.
    m_pipeline = std::make_unique<CallPipeline>(
        CallerContext{parse_origin(server_url), [this] { return m_calls->committed_top(); }},
        CommandContext{m_state, m_dialogs, m_files}, m_operations);
  }
};

TEST_F(WindowCalls, TheServersPageReadsAndTheAnswerGoesBackToIt) {
  make_pipeline();
  m_calls->received(FrameTree::top, server_url, read_call(server_origin));
  ASSERT_EQ(m_posted.size(), 1u);
  EXPECT_EQ(m_posted[0].frame, FrameTree::top);
  ASSERT_TRUE(m_posted[0].text.starts_with("3\n"));
  // substr(2) takes off the "3\n" that ties the reply to its call.
  EXPECT_EQ(testing::result_of_reply(m_posted[0].text.substr(2)), CommandResult(json("contenu")));
}

TEST_F(WindowCalls, EveryoneElseIsRefused) {
  make_pipeline();
  const std::string refused = "Command read_text_file not allowed by ACL";
  // A stranger's frame; the server's page as a sandboxed document; the
  // server's page framed by the stranger's.
  m_calls->received(5, "http://localhost:9090/pub", read_call("http://localhost:9090"));
  m_calls->received(FrameTree::top, server_url, read_call("null"));
  // Frame 6 has the server's address and the server's origin line, so only the stranger's frame 5
  // above it can account for the refusal.
  m_calls->frames().frame_created(6, 5);
  commit(6, 3, "http://127.0.0.1:8080/cadre");
  m_calls->received(6, "http://127.0.0.1:8080/cadre", read_call(server_origin));
  ASSERT_EQ(m_posted.size(), 3u);
  for (const Posted& posted : m_posted) {
    EXPECT_EQ(testing::result_of_reply(posted.text.substr(2)), CommandResult(command_failure(refused)));
  }
}

TEST_F(WindowCalls, AnAnswerForADocumentThatWasLeftIsNotGivenToTheNext) {
  make_pipeline();
  m_hold = true;
  m_calls->received(FrameTree::top, server_url, read_call(server_origin));
  ASSERT_EQ(m_held.size(), 1u);
  // The address is the same before and after, so comparing addresses could not tell the two
  // documents apart.
  commit(FrameTree::top, 9, server_url);  // a reload: the same address, another document
  auto& [reply, text] = m_held[0];
  reply(text);
  EXPECT_TRUE(m_posted.empty());
}

TEST_F(WindowCalls, AnAnswerAfterTheWindowHasGoneGoesNowhere) {
  make_pipeline();
  m_hold = true;
  m_calls->received(FrameTree::top, server_url, read_call(server_origin));
  ASSERT_EQ(m_held.size(), 1u);
  m_calls.reset();
  auto& [reply, text] = m_held[0];
  reply(text);
  EXPECT_TRUE(m_posted.empty());
}

TEST_F(WindowCalls, AFrameWithNoDocumentAndAMalformedTextAreNotAnswered) {
  make_pipeline();
  m_calls->frames().frame_created(8, FrameTree::top);
  // The message names the server's address, but frame 8 has committed nothing, so there is no
  // document to answer.
  m_calls->received(8, server_url, read_call(server_origin));
  m_calls->received(FrameTree::top, server_url, "pas un appel");
  EXPECT_TRUE(m_posted.empty());
}

}  // namespace
}  // namespace brindlex
