// The menu operations every host runs, over a stand-in for what a host
// shows: what they answer, what they change in the model, and which
// places they tell.
#include "operations/menu_operations.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "case_names.hpp"
#include "menus/menu_choice.hpp"
#include "replies.hpp"

namespace brindlex {
namespace {

using nlohmann::json;

// Pairs a real MenuModel with recorders, so the operations truly change menus while each call a
// host would act on is counted or stored for the tests to compare.
class StandInPlaces final : public MenuPlaces {
 public:
  menus::MenuModel& model() override { return m_model; }
  void rebuild_all() override { ++rebuilds; }
  void refresh_all(std::string_view item) override { refreshed.emplace_back(item); }
  // A menu name is looked up in the model before anything is stored, so an unknown name returns
  // the model's error and leaves window_menu as it was. No name clears the window menu without a
  // lookup.
  menus::Result<void> set_window_menu(const std::optional<std::string>& menu) override {
    if (menu) {
      if (const auto found = m_model.find_menu(*menu); !found) return std::unexpected(found.error());
    }
    window_menu = menu;
    return {};
  }
  // Answers before returning, as if the user had chosen at once. run() reads its result right
  // after the operation, so an answer put off until later would be missed there.
  void popup(const std::string& menu, std::optional<std::pair<double, double>> at, Responder responder) override {
    popped = menu;
    popped_at = at;
    responder.answer("chosen");
  }
  // The number under the key is only checked for being there and being a number; its value doesn't
  // alter the icon. The same 1 by 1 icon comes back for 7 as for 8, which is enough for has_icon
  // to turn true.
  Argument<std::shared_ptr<const menus::MenuIcon>> entry_icon(const OperationArguments& call,
                                                              std::string_view key) override {
    const auto id = call.number(key);
    if (!id) return std::unexpected(id.error());
    return std::make_shared<const menus::MenuIcon>(menus::MenuIcon{1, 1, {1, 2, 3, 4}});
  }

  int rebuilds = 0;
  std::vector<std::string> refreshed;
  std::optional<std::string> window_menu;
  std::optional<std::string> popped;
  std::optional<std::pair<double, double>> popped_at;

 private:
  menus::MenuModel m_model;
};

// Runs one operation and hands back its answer as a plain result. It relies on the answer arriving
// during the call, and it also expects the name to be one that run_menu_operation takes.
CommandResult run(StandInPlaces& places, std::string_view name, const json& arguments) {
  std::optional<CommandResult> result;
  {
    // The callback writes to result by reference, so result is declared outside the block and
    // outlives the responder. The block also ends the responder before result is read.
    Responder responder([&](PreparedReply reply) { result = testing::result_of_reply(reply); });
    const CallArguments call = arguments;
    EXPECT_TRUE(run_menu_operation(name, call, places, responder)) << name;
  }
  // A call that was taken but not answered becomes a failure with this text, so value_of reports
  // it instead of the test reading an empty optional.
  return result.value_or(command_failure("(no answer)"));
}

// Unwraps a success. A failure is recorded with its text and null is returned, so a later
// comparison with nullptr may hold, yet the test has already failed.
json value_of(const CommandResult& result) {
  // The streamed part is evaluated only when the expectation fails, so error() isn't called on a
  // result that holds a value.
  EXPECT_TRUE(result) << result.error();
  return result ? *result : json();
}

// The reverse of value_of: an unexpected success is recorded and gives an empty text, in which a
// search for an expected part then finds nothing.
std::string error_of(const CommandResult& result) {
  EXPECT_FALSE(result);
  return result ? std::string() : result.error();
}

// Changes to which entries a menu holds rebuild the places; changes to an entry's check, text or
// accelerator refresh that entry alone. The counters are compared along the way to hold the
// operations to that split.
TEST(MenuOperations, BuildReadChangeAndRemoveThroughTheModel) {
  StandInPlaces places;
  EXPECT_EQ(value_of(run(places, "host:menu|new", {{"id", "main"}, {"items", json::array({{{"id", "save"}, {"text", "_Enregistrer"}}})}})),
            "main");
  EXPECT_EQ(value_of(run(places, "host:menu|append", {{"menu", "main"}, {"item", {{"id", "grid"}, {"kind", "check"}, {"text", "Grille"}}}})),
            "grid");
  // The separator is given no id, so the model makes one and the operation answers it. Position 0
  // puts it ahead of "save", which moves to index 1.
  EXPECT_EQ(value_of(run(places, "host:menu|insert", {{"menu", "main"}, {"position", 0}, {"item", {{"kind", "separator"}}}})),
            "item-1");
  // Append and insert account for the two rebuilds; creating "main" adds none, since no place
  // shows it yet.
  EXPECT_EQ(places.rebuilds, 2);
  EXPECT_EQ(value_of(run(places, "host:menu|set_checked", {{"id", "grid"}, {"checked", true}})), nullptr);
  EXPECT_EQ(value_of(run(places, "host:menu|is_checked", {{"id", "grid"}})), true);
  EXPECT_EQ(value_of(run(places, "host:menu|set_text", {{"id", "save"}, {"text", "Sauver"}})), nullptr);
  EXPECT_EQ(value_of(run(places, "host:menu|text", {{"id", "save"}})), "Sauver");
  EXPECT_EQ(value_of(run(places, "host:menu|set_accelerator", {{"id", "save"}, {"accelerator", "Ctrl+S"}})), nullptr);
  // One refresh for each of set_checked, set_text and set_accelerator, in call order. The reads
  // is_checked and text leave no trace here.
  EXPECT_EQ(places.refreshed, (std::vector<std::string>{"grid", "save", "save"}));
  const json items = value_of(run(places, "host:menu|items", {{"menu", "main"}}));
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[1]["accelerator"], "Ctrl+S");
  // Removal by position answers the id that was there, as the caller may not know it; removal by
  // id answers null. Both rebuild, taking the count from 2 to 4.
  EXPECT_EQ(value_of(run(places, "host:menu|remove_at", {{"menu", "main"}, {"position", 0}})), "item-1");
  EXPECT_EQ(value_of(run(places, "host:menu|remove", {{"menu", "main"}, {"item", "grid"}})), nullptr);
  EXPECT_EQ(places.rebuilds, 4);
  EXPECT_EQ(value_of(run(places, "host:menu|get", {{"id", "main"}}))["items"].size(), 1u);
  // Asking for an unknown menu is a success with null, not an error.
  EXPECT_EQ(value_of(run(places, "host:menu|get", {{"id", "nowhere"}})), nullptr);
}

// Setting and clearing an icon both rebuild instead of refreshing, hence a count of 2 after the
// two calls.
TEST(MenuOperations, IconsComeFromTheHostAndRebuild) {
  StandInPlaces places;
  (void)run(places, "host:menu|new", {{"id", "m"}, {"items", json::array({{{"id", "a"}, {"text", "A"}}})}});
  EXPECT_EQ(value_of(run(places, "host:menu|set_icon", {{"id", "a"}, {"icon", 7}})), nullptr);
  EXPECT_TRUE(value_of(run(places, "host:menu|items", {{"menu", "m"}}))[0]["has_icon"].get<bool>());
  EXPECT_EQ(value_of(run(places, "host:menu|set_icon", {{"id", "a"}, {"icon", nullptr}})), nullptr);
  EXPECT_FALSE(value_of(run(places, "host:menu|items", {{"menu", "m"}}))[0]["has_icon"].get<bool>());
  EXPECT_EQ(places.rebuilds, 2);
  // An explicit null clears the icon, but leaving the key out is refused, and the error names the
  // key.
  EXPECT_NE(error_of(run(places, "host:menu|set_icon", {{"id", "a"}})).find("icon"), std::string::npos);
}

TEST(MenuOperations, WindowMenuAndPopupGoToTheHost) {
  StandInPlaces places;
  (void)run(places, "host:menu|create_default", {{"id", "d"}});
  EXPECT_EQ(value_of(run(places, "host:menu|set_as_window_menu", {{"menu", "d"}})), nullptr);
  EXPECT_EQ(places.window_menu, "d");
  EXPECT_EQ(value_of(run(places, "host:menu|set_as_window_menu", {{"menu", nullptr}})), nullptr);
  EXPECT_EQ(places.window_menu, std::nullopt);
  // The integer 10 and the fraction 20.5 are both accepted as coordinates and arrive as doubles.
  EXPECT_EQ(value_of(run(places, "host:menu|popup", {{"menu", "d"}, {"x", 10}, {"y", 20.5}})), "chosen");
  EXPECT_EQ(places.popped_at, (std::pair<double, double>{10, 20.5}));
  EXPECT_EQ(value_of(run(places, "host:menu|popup", {{"menu", "d"}})), "chosen");
  // Without x and y the host gets no position at all, and the earlier one is overwritten.
  EXPECT_EQ(places.popped_at, std::nullopt);
}

// One refused call; error_part needs to occur somewhere in the error, not to equal it.
struct RefusalCase {
  const char* name;
  const char* operation;
  json arguments;
  const char* error_part;
};

class MenuOperationRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(MenuOperationRefusals, AnswerTheSameTexts) {
  StandInPlaces places;
  (void)run(places, "host:menu|new", {{"id", "m"}, {"items", json::array({{{"id", "a"}, {"text", "A"}}})}});
  const auto& c = GetParam();
  const std::string error = error_of(run(places, c.operation, c.arguments));
  EXPECT_NE(error.find(c.error_part), std::string::npos) << error;
  // Creating "m" causes no rebuild, so zero shows that the refused call changed nothing on
  // display.
  EXPECT_EQ(places.rebuilds, 0);
}

// Each call is wrong in one respect against a menu "m" with an entry "a". For instance, x without
// y names the missing "y", and "Ctrl+" has a modifier but no key. The names become test names, so
// they hold only letters.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuOperationRefusals,
    ::testing::Values(
        RefusalCase{"PopupWithOneCoordinate", "host:menu|popup", {{"menu", "m"}, {"x", 1}}, "y"},
        RefusalCase{"PopupFarOutside", "host:menu|popup", {{"menu", "m"}, {"x", 1e9}, {"y", 0}},
                    "Position hors de la fenêtre : x"},
        RefusalCase{"FractionalPosition", "host:menu|insert", {{"menu", "m"}, {"position", 1.5}, {"item", {{"text", "B"}}}},
                    "an integer"},
        RefusalCase{"EnabledNotBoolean", "host:menu|set_enabled", {{"id", "a"}, {"enabled", "oui"}}, "a boolean"},
        RefusalCase{"AcceleratorMissing", "host:menu|set_accelerator", {{"id", "a"}}, "accelerator"},
        RefusalCase{"BadAccelerator", "host:menu|set_accelerator", {{"id", "a"}, {"accelerator", "Ctrl+"}},
                    "Raccourci clavier invalide"},
        RefusalCase{"AppMenu", "host:menu|set_as_app_menu", {{"menu", "m"}},
                    "Opération sans équivalent sur ce bureau : host:menu|set_as_app_menu"},
        RefusalCase{"UnknownWindowMenu", "host:menu|set_as_window_menu", {{"menu", "nowhere"}}, "nowhere"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// A name outside the menu operations returns false and leaves the responder unanswered, so the
// caller can still offer the call elsewhere.
TEST(MenuOperations, LeaveOtherNamesToTheHost) {
  StandInPlaces places;
  std::optional<CommandResult> result;
  Responder responder([&](PreparedReply reply) { result = testing::result_of_reply(reply); });
  const CallArguments call = json::object();
  EXPECT_FALSE(run_menu_operation("host:tray|new", call, places, responder));
  EXPECT_FALSE(result);
  responder.abandon();
}

// The checked state passed for a plain entry is dropped even when true, while a check entry
// carries it even when false. The tray key appears only when a tray is given.
TEST(MenuChoice, PayloadCarriesCheckAndTrayOnlyWhenTheyApply) {
  menus::MenuItem plain;
  plain.id = "a";
  plain.menu = "m";
  EXPECT_EQ(menus::menu_choice_payload(plain, true, std::nullopt), (json{{"id", "a"}, {"menu", "m"}}));
  menus::MenuItem check = plain;
  check.id = "c";
  check.kind = menus::ItemKind::check;
  EXPECT_EQ(menus::menu_choice_payload(check, false, "t"),
            (json{{"id", "c"}, {"menu", "m"}, {"checked", false}, {"tray", "t"}}));
}

}  // namespace
}  // namespace brindlex
