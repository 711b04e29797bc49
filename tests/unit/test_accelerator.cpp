/*
 * Runs parse_accelerator over tables of shortcut texts and checks either the modifiers and key
 * name it yields or the error that quotes the refused text.
 */
#include "menus/accelerator.hpp"

#include <gtest/gtest.h>

#include "case_names.hpp"

namespace brindlex {
namespace {

using menus::Accelerator;
using menus::parse_accelerator;

struct AcceleratorCase {
  const char* name;
  const char* text;
  Accelerator expected;
};

class AcceleratorParsing : public ::testing::TestWithParam<AcceleratorCase> {};

TEST_P(AcceleratorParsing, ReadsModifiersAndKey) {
  const auto parsed = parse_accelerator(GetParam().text);
  ASSERT_TRUE(parsed) << parsed.error();
  EXPECT_EQ(*parsed, GetParam().expected);
}

// The expected key is the normalised name, not the typed one: S becomes s, f24 becomes F24,
// PageDown becomes Page_Down and Esc becomes Escape. CmdOrCtrl and CommandOrControl both set ctrl,
// not super. F11, Delete and Esc need no modifier.
INSTANTIATE_TEST_SUITE_P(
    Written, AcceleratorParsing,
    ::testing::Values(AcceleratorCase{"ctrl_letter", "Ctrl+S", {.ctrl = true, .key = "s"}},
                      AcceleratorCase{"any_case", "ctrl+shift+z", {.ctrl = true, .shift = true, .key = "z"}},
                      AcceleratorCase{"cmd_or_ctrl", "CmdOrCtrl+O", {.ctrl = true, .key = "o"}},
                      AcceleratorCase{"command_or_control", "CommandOrControl+Q", {.ctrl = true, .key = "q"}},
                      AcceleratorCase{"alt_digit", "Alt+1", {.alt = true, .key = "1"}},
                      AcceleratorCase{"super_punctuation", "Super+,", {.super = true, .key = ","}},
                      AcceleratorCase{"function_key_alone", "F11", {.key = "F11"}},
                      AcceleratorCase{"function_key_24", "shift+f24", {.shift = true, .key = "F24"}},
                      AcceleratorCase{"named_key_alone", "Delete", {.key = "Delete"}},
                      AcceleratorCase{"page_down", "Ctrl+PageDown", {.ctrl = true, .key = "Page_Down"}},
                      AcceleratorCase{"plus_key", "Ctrl+Plus", {.ctrl = true, .key = "plus"}},
                      AcceleratorCase{"escape", "Esc", {.key = "Escape"}}));

class AcceleratorRefusal : public ::testing::TestWithParam<const char*> {};

TEST_P(AcceleratorRefusal, NamesTheText) {
  const auto parsed = parse_accelerator(GetParam());
  ASSERT_FALSE(parsed);
  EXPECT_EQ(parsed.error(), std::string("Raccourci clavier invalide : ") + GetParam());
}

// Shift alone does not make a letter a shortcut, so S fails with it as well as without. F24 passes
// above but F25 does not, and F011 fails although F11 passes. Plus also separates the parts, so
// Ctrl++ is refused and the key has to be spelled Plus.
INSTANTIATE_TEST_SUITE_P(Written, AcceleratorRefusal,
                         ::testing::Values("", "S", "Shift+S", "Space", "Ctrl+", "Ctrl++", "+S", "Ctrl+Ctrl+S",
                                           "Hyper+S", "Ctrl+SS", "Ctrl+F0", "F25", "F011", "Ctrl+é", "Ctrl+ "));

}  // namespace
}  // namespace brindlex
