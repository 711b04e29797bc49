// A save is never dropped: one sent as its page leaves lands, even behind
// a slower call of the same page, which is dropped instead.
#include "integration_test.hpp"

namespace brindlex::integration {
namespace {

class SaveIntegration : public WindowTest {};

TEST_F(SaveIntegration, SaveSentFromPagehideLandsBehindASlowRead) {
  const std::string large = (home->files() / "large.txt").string();
  const std::string saved = (home->files() / "classeur.md").string();
  write_file(large, std::string(std::size_t{96} << 20, 'x'));
  trusted->serve("/next", trusted_page("t.report({ who: \"next\" });"));
  trusted->serve("/app", trusted_page(R"JS(
    addEventListener("pagehide", () => {
      t.call("read_text_file", { path: )JS" + js(large) + R"JS( });
      t.call("write_text_file", { path: )JS" + js(saved) + R"JS(, content: "enregistré en partant" });
    });
    await t.report({ who: "ready" });
    location.href = "/next";
  )JS"));

  start_program(trusted->url("/app"));
  ASSERT_TRUE(await_report("ready"));
  ASSERT_TRUE(await_report("next"));
  const bool landed =
      iterate_until([&] { return std::filesystem::exists(saved); }, Deadline(std::chrono::seconds(10)));
  ASSERT_TRUE(landed) << "the save sent as the page left was dropped";
  EXPECT_EQ(read_file(saved), "enregistré en partant");
}

}  // namespace
}  // namespace brindlex::integration
