/*
 * Builds menus from JSON descriptions, changes them by id or by position, and compares what the
 * model describes back. A description first passes through the parser, which returns specs or an
 * error naming the faulty member; the specs then go to the model, which has its own rules on ids,
 * positions, accelerators and depth. Refusals are therefore tested in two tables: one runs against
 * a small menu that must remain unchanged, the other needs no model at all.
 */
#include "menus/menu_model.hpp"

#include <gtest/gtest.h>

#include "case_names.hpp"
#include "menus/menu_item_spec.hpp"

namespace brindlex {
namespace {

using menus::ItemKind;
using menus::ItemSpec;
using menus::MenuModel;
using nlohmann::json;

// Appears only in error texts, where the parser refusals expect it word for word.
constexpr std::string_view command = "host:menu|append";

// Parses one entry that is meant to be valid. ASSERT cannot be used in a function that returns a
// value, so a failure is recorded by EXPECT and an empty spec lets the caller go on.
ItemSpec spec_of(const json& description) {
  auto spec = menus::parse_item_spec(description, command, "item");
  EXPECT_TRUE(spec) << spec.error();
  return spec ? *spec : ItemSpec{};
}

std::vector<ItemSpec> specs_of(const json& descriptions) {
  auto specs = menus::parse_item_specs(descriptions, "host:menu|new", "items");
  EXPECT_TRUE(specs) << specs.error();
  return specs ? *specs : std::vector<ItemSpec>{};
}

// Describes a menu as JSON, the form in which the tests compare it. An unknown id records a
// failure and gives null.
json entries_of(const MenuModel& model, std::string_view id) {
  const auto menu = model.find_menu(id);
  EXPECT_TRUE(menu) << menu.error();
  return menu ? model.describe_entries(**menu) : json();
}

// Reading back shows the defaults that the description left out: `enabled` is true, `accelerator`
// null and `has_icon` false. The separator had no id and receives "item-1", and the "copy" action
// brings its own text and accelerator. `checked` and `items` appear only on the kinds that have
// them.
TEST(MenuModel, BuildsEachKindOfEntryAndReadsItBack) {
  MenuModel model;
  const auto menu = model.create("main", specs_of(json::parse(R"([
    {"id": "save", "text": "_Enregistrer", "accelerator": "Ctrl+S"},
    {"id": "grid", "kind": "check", "text": "Grille", "checked": true},
    {"kind": "separator"},
    {"id": "more", "kind": "submenu", "text": "Plus", "items": [{"id": "about", "text": "À propos", "enabled": false}]},
    {"id": "copy", "action": "copy"}
  ])")));
  ASSERT_TRUE(menu) << menu.error();
  EXPECT_EQ(*menu, "main");
  EXPECT_EQ(entries_of(model, "main"), json::parse(R"([
    {"id": "save", "kind": "item", "text": "_Enregistrer", "enabled": true, "accelerator": "Ctrl+S", "has_icon": false},
    {"id": "grid", "kind": "check", "text": "Grille", "enabled": true, "accelerator": null, "has_icon": false, "checked": true},
    {"id": "item-1", "kind": "separator"},
    {"id": "more", "kind": "submenu", "text": "Plus", "enabled": true, "accelerator": null, "has_icon": false,
     "items": [{"id": "about", "kind": "item", "text": "À propos", "enabled": false, "accelerator": null, "has_icon": false}]},
    {"id": "copy", "kind": "item", "text": "_Copier", "enabled": true, "accelerator": "Ctrl+C", "has_icon": false, "action": "copy"}
  ])"));
  // A submenu entry is also a menu.
  EXPECT_EQ(entries_of(model, "more").size(), 1u);
}

// Menus and entries draw their numbers from one sequence. "menu-1" is already held by the page, so
// the generated menu becomes "menu-2", and the next entry is "item-3" and not "item-1".
TEST(MenuModel, GivesFreshIdsThatNoPageIdHolds) {
  MenuModel model;
  ASSERT_TRUE(model.create("menu-1", {}));
  const auto generated = model.create(std::nullopt, {});
  ASSERT_TRUE(generated);
  EXPECT_EQ(*generated, "menu-2");
  const auto item = model.insert("menu-1", std::nullopt, spec_of({{"text", "a"}}));
  ASSERT_TRUE(item);
  EXPECT_EQ(*item, "item-3");
}

// A position names the place the new entry will take, and no position means the end. Starting from
// b, the calls give a b, then a b d, then a b c d.
TEST(MenuModel, InsertsAndRemovesByPosition) {
  MenuModel model;
  ASSERT_TRUE(model.create("m", specs_of(json::parse(R"([{"id": "b", "text": "B"}])"))));
  ASSERT_TRUE(model.insert("m", 0, spec_of({{"id", "a"}, {"text", "A"}})));
  ASSERT_TRUE(model.insert("m", std::nullopt, spec_of({{"id", "d"}, {"text", "D"}})));
  ASSERT_TRUE(model.insert("m", 2, spec_of({{"id", "c"}, {"text", "C"}})));
  const auto ids = [&] {
    std::vector<std::string> out;
    for (const auto& entry : entries_of(model, "m")) out.push_back(entry.at("id"));
    return out;
  };
  EXPECT_EQ(ids(), (std::vector<std::string>{"a", "b", "c", "d"}));

  // `value_or("?")` turns a refusal into a readable mismatch.
  EXPECT_EQ(model.remove_at("m", 1).value_or("?"), "b");
  ASSERT_TRUE(model.remove("m", "d"));
  EXPECT_EQ(ids(), (std::vector<std::string>{"a", "c"}));
  // Removed entries are forgotten; their ids may be used again.
  EXPECT_FALSE(model.find_item("b"));
  EXPECT_TRUE(model.insert("m", std::nullopt, spec_of({{"id", "b"}, {"text", "B"}})));
}

// The menu holds s, which holds t, which holds x. Removing s must drop all three ids, and t also
// as a menu, or stale ids would still be found and remain taken.
TEST(MenuModel, RemovingASubmenuForgetsEverythingInIt) {
  MenuModel model;
  ASSERT_TRUE(model.create("m", specs_of(json::parse(
                                    R"([{"id": "s", "kind": "submenu", "text": "S", "items": [
                                          {"id": "t", "kind": "submenu", "text": "T", "items": [{"id": "x", "text": "X"}]}]}])"))));
  ASSERT_TRUE(model.remove("m", "s"));
  for (const char* id : {"s", "t", "x"}) EXPECT_FALSE(model.find_item(id)) << id;
  EXPECT_FALSE(model.find_menu("t"));
}

// Entries are addressed by id alone here, without naming their menu. Each change is read back
// through the matching getter or through the stored item.
TEST(MenuModel, ChangesAndReadsEntries) {
  MenuModel model;
  ASSERT_TRUE(model.create("m", specs_of(json::parse(R"([{"id": "a", "text": "A"}, {"id": "c", "kind": "check", "text": "C"}])"))));
  ASSERT_TRUE(model.set_text("a", "Autre"));
  ASSERT_TRUE(model.set_enabled("a", false));
  ASSERT_TRUE(model.set_checked("c", true));
  ASSERT_TRUE(model.set_accelerator("a", "Alt+F4"));
  ASSERT_TRUE(model.set_icon("a", std::make_shared<menus::MenuIcon>(menus::MenuIcon{1, 1, {1, 2, 3, 4}})));
  EXPECT_EQ(model.text("a").value_or("?"), "Autre");
  EXPECT_EQ(model.is_enabled("a").value_or(true), false);
  EXPECT_EQ(model.is_checked("c").value_or(false), true);
  const auto item = model.find_item("a");
  ASSERT_TRUE(item);
  // The text "Alt+F4" is stored in parsed form, as the key "F4" and a modifier flag.
  EXPECT_EQ((*item)->shortcut->key, "F4");
  EXPECT_TRUE((*item)->shortcut->alt);
  EXPECT_NE((*item)->icon, nullptr);
  // No value clears the accelerator. at() throws on an absent member, so the description must
  // still contain `accelerator`, now null.
  ASSERT_TRUE(model.set_accelerator("a", std::nullopt));
  EXPECT_EQ(entries_of(model, "m")[0].at("accelerator"), nullptr);
}

// Checks the ready-made menu by its texts, in order, then by a few ids and actions. The indexes 1
// to 4 used below follow the order of `tops`: edit, view, window and help.
TEST(MenuModel, DefaultMenuHasTheUsualEntries) {
  MenuModel model;
  const auto menu = model.create_default("app");
  ASSERT_TRUE(menu) << menu.error();
  const json entries = entries_of(model, "app");
  std::vector<std::string> tops;
  for (const auto& entry : entries) tops.push_back(entry.at("text"));
  EXPECT_EQ(tops, (std::vector<std::string>{"_Fichier", "É_dition", "_Affichage", "Fe_nêtre", "Aid_e"}));
  std::vector<std::string> edit;
  // Separators have no `text` member, so the dash stands for them in the expected list.
  for (const auto& entry : entries[1].at("items")) edit.push_back(entry.value("text", "—"));
  EXPECT_EQ(edit, (std::vector<std::string>{"_Annuler", "_Rétablir", "—", "Co_uper", "_Copier", "C_oller",
                                            "_Tout sélectionner"}));
  // The id starts with the one given to the menu. A second default menu can be created below while
  // this one exists, so its entry ids cannot be the same.
  EXPECT_EQ(model.text("app.quit").value_or("?"), "_Quitter");
  EXPECT_EQ(entries[2].at("items")[0].at("action"), "fullscreen");
  EXPECT_EQ(entries[3].at("items")[0].at("action"), "minimize");
  EXPECT_TRUE(entries[4].at("items").empty());
  // A second one needs ids of its own.
  EXPECT_EQ(model.create_default("app").error(), "Identifiant de menu déjà pris : app");
  EXPECT_TRUE(model.create_default(std::nullopt));
}

// Each attempt is reduced to a result without a value, so one test body can check calls of
// different return types.
struct RefusalCase {
  const char* name;
  std::function<menus::Result<void>(MenuModel&)> attempt;
  const char* expected;
};

class MenuModelRefusal : public ::testing::TestWithParam<RefusalCase> {};

// Menu m has three entries: a, the separator and the empty submenu s. Its description includes the
// contents of s, so comparing it before and after also reveals a change made inside the submenu.
TEST_P(MenuModelRefusal, AnswersAFrenchTextAndChangesNothing) {
  MenuModel model;
  ASSERT_TRUE(model.create("m", specs_of(json::parse(R"([
    {"id": "a", "text": "A"}, {"id": "sep", "kind": "separator"},
    {"id": "s", "kind": "submenu", "text": "S", "items": []}])"))));
  const json before = entries_of(model, "m");
  const auto outcome = GetParam().attempt(model);
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error(), GetParam().expected);
  EXPECT_EQ(entries_of(model, "m"), before);
}

// Keeps the error and drops the value, which brings insert, remove_at and the getters to the type
// that the table expects.
template <typename T>
menus::Result<void> discard(const menus::Result<T>& result) {
  if (!result) return std::unexpected(result.error());
  return {};
}

// Builds a chain of submenus, one inside the other. The innermost has no `items`, and each pass
// wraps the chain once more, so nested(1) is a single submenu and nested(15) has fifteen.
json nested(int levels) {
  json item{{"kind", "submenu"}, {"text", "x"}};
  for (int i = 1; i < levels; ++i) item = {{"kind", "submenu"}, {"text", "x"}, {"items", json::array({item})}};
  return item;
}

// With three entries in m, inserting accepts positions 0 to 3, so 4 is the first refused, while
// removing stops at 2. In `too_deep`, m, s and the fifteen nested submenus make 17 levels, one
// over the limit, although the parser accepts the fifteen on their own.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuModelRefusal,
    ::testing::Values(
        RefusalCase{"unknown_menu", [](MenuModel& m) { return discard(m.insert("nope", std::nullopt, ItemSpec{})); },
                    "Menu inconnu : nope"},
        RefusalCase{"unknown_item", [](MenuModel& m) { return m.set_text("nope", "x"); },
                    "Entrée de menu inconnue : nope"},
        RefusalCase{"taken_id",
                    [](MenuModel& m) { return discard(m.insert("m", std::nullopt, spec_of({{"id", "a"}, {"text", "x"}}))); },
                    "Identifiant de menu déjà pris : a"},
        RefusalCase{"taken_inside_submenu",
                    [](MenuModel& m) {
                      // The outer id is free and only the inner one is taken. The ids of the whole
                      // subtree must be checked before anything is added, or "new" would remain in
                      // the menu.
                      return discard(m.insert("m", std::nullopt, spec_of(json::parse(R"({"id": "new", "kind": "submenu",
                        "text": "N", "items": [{"id": "s", "text": "x"}]})"))));
                    },
                    "Identifiant de menu déjà pris : s"},
        RefusalCase{"empty_id",
                    [](MenuModel& m) { return discard(m.insert("m", std::nullopt, spec_of({{"id", ""}, {"text", "x"}}))); },
                    "Identifiant de menu vide"},
        RefusalCase{"position_past_end", [](MenuModel& m) { return discard(m.insert("m", 4, spec_of({{"text", "x"}}))); },
                    "Position hors du menu m : 4 (3 entrées)"},
        RefusalCase{"negative_position", [](MenuModel& m) { return discard(m.insert("m", -1, spec_of({{"text", "x"}}))); },
                    "Position hors du menu m : -1 (3 entrées)"},
        RefusalCase{"remove_at_end", [](MenuModel& m) { return discard(m.remove_at("m", 3)); },
                    "Position hors du menu m : 3 (3 entrées)"},
        RefusalCase{"remove_at_empty", [](MenuModel& m) { return discard(m.remove_at("s", 0)); },
                    "Position hors du menu s : 0 (0 entrée)"},
        RefusalCase{"remove_elsewhere", [](MenuModel& m) { return m.remove("s", "a"); },
                    "L'entrée a n'est pas dans le menu s"},
        RefusalCase{"remove_unknown", [](MenuModel& m) { return m.remove("m", "zz"); }, "Entrée de menu inconnue : zz"},
        RefusalCase{"separator_text", [](MenuModel& m) { return m.set_text("sep", "x"); },
                    "Un séparateur n'a ni texte, ni état, ni icône, ni raccourci : sep"},
        RefusalCase{"separator_read", [](MenuModel& m) { return discard(m.is_enabled("sep")); },
                    "Un séparateur n'a ni texte, ni état, ni icône, ni raccourci : sep"},
        RefusalCase{"check_plain", [](MenuModel& m) { return m.set_checked("a", true); }, "Entrée sans coche : a"},
        RefusalCase{"read_check_plain", [](MenuModel& m) { return discard(m.is_checked("a")); }, "Entrée sans coche : a"},
        RefusalCase{"bad_accelerator", [](MenuModel& m) { return m.set_accelerator("a", "Ctrl+Maj+S"); },
                    "Raccourci clavier invalide : Ctrl+Maj+S"},
        RefusalCase{"bad_accelerator_in_spec",
                    [](MenuModel& m) {
                      // The parser lets this accelerator through, since spec_of would otherwise
                      // record a failure; the refusal comes from insert. A letter without a
                      // modifier is not accepted.
                      return discard(m.insert("m", std::nullopt, spec_of({{"text", "x"}, {"accelerator", "S"}})));
                    },
                    "Raccourci clavier invalide : S"},
        RefusalCase{"submenu_accelerator", [](MenuModel& m) { return m.set_accelerator("s", "Ctrl+S"); },
                    "Une entrée de sous-menu n'a pas de raccourci : s"},
        RefusalCase{"too_deep", [](MenuModel& m) { return discard(m.insert("s", std::nullopt, spec_of(nested(15)))); },
                    "Sous-menus trop imbriqués : au plus 16 niveaux"}));

// The description is JSON text, parsed only when the test runs.
struct SpecCase {
  const char* name;
  const char* description;
  const char* expected;
};

class ItemSpecRefusal : public ::testing::TestWithParam<SpecCase> {};

// The path starts with the name passed by the caller, here "item", and grows by ".member" or
// "[index]" at each level.
TEST_P(ItemSpecRefusal, NamesTheMemberByItsPath) {
  const auto spec = menus::parse_item_spec(json::parse(GetParam().description), command, "item");
  ASSERT_FALSE(spec);
  EXPECT_EQ(spec.error(), GetParam().expected);
}

// A member of the wrong type or a missing one is reported with its path and the command, while an
// unknown word or a member foreign to the kind gets a French text. An entry without `kind` is
// treated as an "item", as `checked_on_plain` shows. In `nested_path` the second entry is at
// fault, and indexes start at 0, which gives `item.items[1].text`.
INSTANTIATE_TEST_SUITE_P(
    Cases, ItemSpecRefusal,
    ::testing::Values(
        SpecCase{"not_an_object", "3",
                 "invalid args `item` for command `host:menu|append`: expected a menu entry object, found the number 3"},
        SpecCase{"no_text", "{}",
                 "invalid args `item.text` for command `host:menu|append`: command host:menu|append missing required "
                 "key item.text"},
        SpecCase{"text_number", R"({"text": 1})",
                 "invalid args `item.text` for command `host:menu|append`: expected a string, found the number 1"},
        SpecCase{"enabled_string", R"({"text": "a", "enabled": "yes"})",
                 "invalid args `item.enabled` for command `host:menu|append`: expected a boolean, found a string"},
        SpecCase{"unknown_kind", R"({"kind": "radio", "text": "a"})", "Sorte d'entrée de menu inconnue : radio"},
        SpecCase{"unknown_action", R"({"action": "print"})", "Action de menu inconnue : print"},
        SpecCase{"checked_on_plain", R"({"text": "a", "checked": true})",
                 "Membre `item.checked` sans objet pour une entrée de sorte item"},
        SpecCase{"items_on_check", R"({"kind": "check", "text": "a", "items": []})",
                 "Membre `item.items` sans objet pour une entrée de sorte check"},
        SpecCase{"text_on_separator", R"({"kind": "separator", "text": "a"})",
                 "Membre `item.text` sans objet pour une entrée de sorte separator"},
        SpecCase{"action_on_submenu", R"({"kind": "submenu", "text": "a", "action": "copy"})",
                 "Membre `item.action` sans objet pour une entrée de sorte submenu"},
        SpecCase{"nested_path", R"({"kind": "submenu", "text": "a", "items": [{"text": "b"}, {"text": false}]})",
                 "invalid args `item.items[1].text` for command `host:menu|append`: expected a string, found the "
                 "boolean false"},
        SpecCase{"items_not_array", R"({"kind": "submenu", "text": "a", "items": {}})",
                 "invalid args `item.items` for command `host:menu|append`: expected an array, found an object"}));

// The limit also applies while parsing, before a model is involved, so the nesting of the input
// does not decide how deep the parser goes.
TEST(ItemSpecRefusal, StopsAtTheDepthLimitWhateverTheInput) {
  const auto spec = menus::parse_item_spec(nested(100), command, "item");
  ASSERT_FALSE(spec);
  EXPECT_EQ(spec.error(), "Sous-menus trop imbriqués : au plus 16 niveaux");
}

}  // namespace
}  // namespace brindlex
