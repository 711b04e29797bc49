/*
 * Checks the two halves of knowing who is calling: FrameTree, which follows the frames and their
 * committed documents, and read_posted_call, which turns a page's text into a wire message. The
 * tree gives the origins above a frame, nearest first, with "null" for what it cannot vouch for.
 * The posted-call tests pass such a list in with the engine's address for the frame, then decode
 * the message to see which origin was written in it. Only an origin line that agrees with the
 * engine's address survives; otherwise "null" stands in its place.
 */
#include "bridge/frame_tree.hpp"

#include <gtest/gtest.h>

#include "bridge/posted_call.hpp"
#include "bridge/wire_format.hpp"
#include "case_names.hpp"

namespace brindlex {
namespace {

using Ancestors = std::vector<std::string>;

constexpr const char* server = "https://tableur.example/app?x=1";

// A window whose top has committed the server's page, with one frame of a
// stranger's in it and a frame of the server's inside that.
class Frames : public ::testing::Test {
 protected:
  void SetUp() override {
    commit(FrameTree::top, 1, server);
    tree.frame_created(7, FrameTree::top);
    commit(7, 2, "https://autre.example/pub");
    tree.frame_created(9, 7);
    commit(9, 3, "https://tableur.example/cadre");
  }
  // Both steps are needed to commit a document: navigation_started only notes the address under
  // its number, and content_loading with the same number makes it the frame's own.
  void commit(FrameTree::FrameId frame, std::uint64_t navigation, std::string address) {
    tree.navigation_started(frame, navigation, std::move(address));
    tree.content_loading(frame, navigation);
  }
  FrameTree tree;
};

TEST_F(Frames, AncestorsAreTheCommittedDocumentsAboveNearestFirst) {
  EXPECT_EQ(tree.ancestor_origins(FrameTree::top), Ancestors{});
  EXPECT_EQ(tree.ancestor_origins(7), Ancestors{"https://tableur.example"});
  EXPECT_EQ(tree.ancestor_origins(9), (Ancestors{"https://autre.example", "https://tableur.example"}));
}

TEST_F(Frames, AFrameTheEngineNeverReportedIsNeverTheTop) {
  // An empty list is what the top gets, so an unknown frame must give "null" instead, or it would
  // pass for the top.
  EXPECT_EQ(tree.ancestor_origins(42), Ancestors{"null"});
  tree.frame_created(43, 41);  // in a frame nobody knows
  EXPECT_EQ(tree.ancestor_origins(43), Ancestors{"null"});
}

TEST_F(Frames, ANavigationCountsOnlyOnceItsContentLoads) {
  const std::uint64_t before = tree.document_number(FrameTree::top);
  tree.navigation_started(FrameTree::top, 4, "https://ailleurs.example/");
  EXPECT_EQ(tree.committed_address(FrameTree::top), server);
  EXPECT_EQ(tree.ancestor_origins(7), Ancestors{"https://tableur.example"});
  // Navigation 4 is the one under way, so content for number 3 changes neither the address nor the
  // document number.
  tree.content_loading(FrameTree::top, 3);  // another navigation's content
  EXPECT_EQ(tree.committed_address(FrameTree::top), server);
  EXPECT_EQ(tree.document_number(FrameTree::top), before);

  tree.content_loading(FrameTree::top, 4);
  EXPECT_EQ(tree.committed_address(FrameTree::top), "https://ailleurs.example/");
  // The number changes with each new document, so work begun for one can be recognised as stale
  // once another has taken its place.
  EXPECT_NE(tree.document_number(FrameTree::top), before);
  // The frames of the page that was left went with it.
  EXPECT_EQ(tree.ancestor_origins(9), Ancestors{"null"});
}

TEST_F(Frames, AFrameGoesWithEveryFrameInsideIt) {
  tree.frame_destroyed(7);
  EXPECT_EQ(tree.committed_address(7), std::nullopt);
  // Frame 9 was inside 7 and went with it, so it now reads like a frame that was never reported.
  EXPECT_EQ(tree.ancestor_origins(9), Ancestors{"null"});
  EXPECT_EQ(tree.document_number(9), 0u);
  tree.frame_destroyed(FrameTree::top);  // the top stays as long as the window
  EXPECT_EQ(tree.committed_address(FrameTree::top), server);
}

TEST_F(Frames, AFrameThatHasCommittedNothingIsOpaqueToItsChildren) {
  tree.frame_created(11, FrameTree::top);
  tree.frame_created(12, 11);
  // Frame 11 has no document and counts as "null", but the walk goes on past it to the top.
  EXPECT_EQ(tree.ancestor_origins(12), (Ancestors{"null", "https://tableur.example"}));
}

struct PostedCase {
  const char* name;
  const char* text;
  const char* source;
  Ancestors ancestors;
  const char* origin;  // as the call's decoded first line has it; nullptr: dropped
};

class PostedCalls : public ::testing::TestWithParam<PostedCase> {};

TEST_P(PostedCalls, TheFirstLineIsTheHostsOwn) {
  const PostedCase& c = GetParam();
  const auto call = read_posted_call(c.text, EngineFrameReading{c.source, c.ancestors});
  if (c.origin == nullptr) {
    EXPECT_FALSE(call.has_value());
    return;
  }
  ASSERT_TRUE(call.has_value());
  // The id is taken off the text and kept beside the message, to be put back in front of the
  // reply.
  EXPECT_EQ(call->id, "17");
  const auto wire = decode_wire_call(call->message);
  ASSERT_TRUE(wire.has_value()) << call->message;
  EXPECT_EQ(wire->frame_origin, c.origin);
  EXPECT_EQ(wire->ancestor_origins, c.ancestors);
  EXPECT_EQ(wire->name, "read_text_file");
  EXPECT_EQ(wire->arguments_text, R"({"path":"a"})");
}

const PostedCase posted_cases[] = {
    {"own_document", "17\nhttps://tableur.example\n[\"read_text_file\",false,null]\n{\"path\":\"a\"}", server, {},
     "https://tableur.example"},
    {"in_a_frame", "17\nhttps://tableur.example\n[\"read_text_file\",false,null]\n{\"path\":\"a\"}",
     "https://tableur.example/cadre", {"https://autre.example"}, "https://tableur.example"},
    // Its script reads "null": sandboxed, whatever the engine's address says.
    {"sandboxed", "17\nnull\n[\"read_text_file\",false,null]\n{\"path\":\"a\"}", server, {}, "null"},
    // A stranger's page claiming the server's origin is still a stranger.
    {"claims_the_server", "17\nhttps://tableur.example\n[\"read_text_file\",false,null]\n{\"path\":\"a\"}",
     "https://autre.example/", {}, "null"},
    {"about_blank", "17\nnull\n[\"read_text_file\",false,null]\n{\"path\":\"a\"}", "about:blank", {}, "null"},
    // A data: document whose script claims the server's origin.
    {"data_frame", "17\nhttps://tableur.example\n[\"read_text_file\",false,null]\n{\"path\":\"a\"}",
     "data:text/html,<script>", {"https://tableur.example"}, "null"},
    {"no_id", "\nhttps://tableur.example\n[\"read_text_file\",false,null]\n{}", server, {}, nullptr},
    {"id_not_a_number", "x1\nhttps://tableur.example\n[\"read_text_file\",false,null]\n{}", server, {}, nullptr},
    {"no_origin_line", "17", server, {}, nullptr},
};

// GoogleTest builds the test names from these, so each must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, PostedCalls, ::testing::ValuesIn(posted_cases),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST(PostedCall, AFirstLineWrittenByThePageIsReadAsItsCallAndFails) {
  const auto call = read_posted_call("5\nhttps://autre.example\n[\"https://tableur.example\",[]]\n"
                                     "[\"read_text_file\",false,null]\n{}",
                                     EngineFrameReading{"https://autre.example/", {}});
  ASSERT_TRUE(call.has_value());
  // Whatever follows the origin line is taken as the call, so the forged line lands where the
  // command's head belongs and decoding fails.
  EXPECT_FALSE(decode_wire_call(call->message).has_value());
}

TEST(PostedCall, TheReplyCarriesItsCallsId) { EXPECT_EQ(posted_reply("17", "1\"ok\""), "17\n1\"ok\""); }

}  // namespace
}  // namespace brindlex
