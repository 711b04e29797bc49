/*
 * Checks the editing of a mimeapps.list text that makes one desktop entry the default for given
 * types, first on fixed before and after pairs, then on random lists. Both ways go through one
 * helper that fixes the entry and the single type text/plain. The fixed cases compare whole texts,
 * while the random ones can't know the exact result and check properties instead. For that, small
 * readers split and classify the lines on their own, without relying on the editor's parsing.
 */
#include "desktop/mimeapps_list.hpp"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "case_names.hpp"

namespace brindlex {
namespace {

constexpr std::array<std::string_view, 1> plain_text{"text/plain"};

std::string edited(std::string_view list) { return make_default_in_mimeapps_list(list, "moi.desktop", plain_text); }

struct EditCase {
  std::string name;
  std::string before;
  std::string after;
};

class MimeappsListEdit : public ::testing::TestWithParam<EditCase> {};

TEST_P(MimeappsListEdit, RewritesOnlyWhatItOwns) { EXPECT_EQ(edited(GetParam().before), GetParam().after); }

// Every expected text ends with text/plain under both default and added groups, which are created
// after a blank line if absent. New lines take the file's own line ending, and an unterminated
// last line is ended first. In the spaces case, "a.desktop ; moi.desktop;a.desktop;;" becomes
// "moi.desktop;a.desktop;": the new entry leads, and repeats and empty parts go. A removal line
// left without entries disappears, but the one for text/html stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, MimeappsListEdit,
    ::testing::Values(
        EditCase{"CarriageReturnsFollowed", "[Default Applications]\r\ntext/html=a.desktop\r\n",
                 "[Default Applications]\r\ntext/html=a.desktop\r\ntext/plain=moi.desktop;\r\n\r\n"
                 "[Added Associations]\r\ntext/plain=moi.desktop;\r\n"},
        EditCase{"UnterminatedLastLineWithCarriageReturns", "[Autre]\r\nclé=valeur",
                 "[Autre]\r\nclé=valeur\r\n\r\n[Default Applications]\r\ntext/plain=moi.desktop;\r\n\r\n"
                 "[Added Associations]\r\ntext/plain=moi.desktop;\r\n"},
        EditCase{"SpacesAndRepeatsInTheList", "[Default Applications]\n text/plain = a.desktop ; moi.desktop;a.desktop;;\n",
                 "[Default Applications]\ntext/plain=moi.desktop;a.desktop;\n\n"
                 "[Added Associations]\ntext/plain=moi.desktop;\n"},
        EditCase{"RepeatedKeyKeepsItsLastLine", "[Default Applications]\nimage/png=a.desktop\nimage/png=b.desktop\n",
                 "[Default Applications]\nimage/png=b.desktop\ntext/plain=moi.desktop;\n\n"
                 "[Added Associations]\ntext/plain=moi.desktop;\n"},
        EditCase{"RemovedOnlyForItsTypes", "[Removed Associations]\ntext/plain=moi.desktop;\ntext/html=moi.desktop;\n",
                 "[Removed Associations]\ntext/html=moi.desktop;\n\n"
                 "[Default Applications]\ntext/plain=moi.desktop;\n\n"
                 "[Added Associations]\ntext/plain=moi.desktop;\n"},
        EditCase{"FormFeedBeforeAHeader", "\f[Default Applications]\ntext/html=a.desktop\n",
                 "\f[Default Applications]\ntext/html=a.desktop\ntext/plain=moi.desktop;\n\n"
                 "[Added Associations]\ntext/plain=moi.desktop;\n"},
        EditCase{"UnknownLinesKept", "sans groupe\n[Default Applications]\npas un réglage\n",
                 "sans groupe\n[Default Applications]\npas un réglage\ntext/plain=moi.desktop;\n\n"
                 "[Added Associations]\ntext/plain=moi.desktop;\n"}),
    [](const auto& test) { return test.param.name; });

// Lines as the desktop reads them: without '\r', headers and keys trimmed.
std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    // With no further newline, find gives npos and min clamps it to the size, so start then passes
    // the end and the loop stops. "a\n" therefore gives one line, not a second empty one.
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string line(text.substr(start, end - start));
    if (line.ends_with('\r')) line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

std::string trim(std::string_view text) {
  const std::size_t begin = text.find_first_not_of(" \t\r");
  // Blank text has to return here; past this point a kept character exists, so find_last_not_of
  // can't give npos.
  if (begin == std::string_view::npos) return {};
  return std::string(text.substr(begin, text.find_last_not_of(" \t\r") - begin + 1));
}

// The first ']' must be the last character, so "[Autre" isn't a header, and neither is "[a]b]".
bool is_header(std::string_view line) {
  const std::string text = trim(line);
  return text.size() >= 2 && text.front() == '[' && text.find(']') == text.size() - 1;
}

// A lone "=" counts as a setting with an empty key, so the test below lets the editor drop it.
bool is_setting(std::string_view line) {
  const std::string text = trim(line);
  return !is_header(text) && !text.starts_with('#') && text.find('=') != std::string::npos;
}

// Lists pieced together from the lines such files hold, broken ones
// included; the editor must keep its promises on every one of them.
std::string random_list(std::mt19937& random) {
  static constexpr std::array<std::string_view, 20> pieces{
      "[Default Applications]", "[Added Associations]", "[Removed Associations]", "[Autre]",
      " [Default Applications] ", "text/plain=a.desktop;moi.desktop;", "text/plain=moi.desktop",
      "text/plain = b.desktop", "text/plain=", "image/png=c.desktop", "image/png=d.desktop;",
      "# moi.desktop", "", "  ", "pas un réglage", "=", "[", ";;;", "[Autre", "text/plain=moi.desktop;moi.desktop"};
  std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
  std::uniform_int_distribution<int> count(0, 12);
  std::bernoulli_distribution coin;
  std::string list;
  for (int lines = count(random); lines > 0; --lines) {
    list += pieces[piece(random)];
    list += coin(random) ? "\n" : "\r\n";
  }
  // Drops only the final '\n', so some lists end unterminated and others in a lone '\r'.
  if (coin(random) && !list.empty()) list.pop_back();
  return list;
}

TEST(MimeappsListRandom, KeepsItsPromisesOnAnyList) {
  // The fixed seed makes a failing round come back on the next run with the same standard library.
  std::mt19937 random(20240611);
  for (int round = 0; round < 3000; ++round) {
    const std::string before = random_list(random);
    const std::string after = edited(before);
    SCOPED_TRACE(::testing::Message() << "list:\n" << before);

    EXPECT_EQ(edited(after), after) << "a second edit changed the list";

    std::map<std::string, int> headers;
    std::string group;
    int defaults = 0;
    for (const std::string& line : lines_of(after)) {
      if (is_header(line)) {
        group = trim(line);
        // Also covers repeated groups in the input: pieces may give the same header several times,
        // and the result must have merged them.
        EXPECT_EQ(++headers[group], 1) << group << " appears twice";
      } else if (group == "[Default Applications]" && is_setting(line) && trim(line.substr(0, line.find('='))) ==
                                                                               "text/plain") {
        ++defaults;
        // Tests the untrimmed line, so the setting must start in the first column, have no spaces
        // round "=", and list the new entry first.
        EXPECT_TRUE(line.starts_with("text/plain=moi.desktop;")) << line;
      }
    }
    EXPECT_EQ(defaults, 1);

    // Comments, blank lines and lines the editor does not understand are
    // never dropped, only moved.
    std::map<std::string, int> kept;
    for (const std::string& line : lines_of(after)) ++kept[line];
    for (const std::string& line : lines_of(before)) {
      // Headers may be merged and settings rewritten or removed, so only the other lines must
      // survive.
      if (is_header(line) || is_setting(line)) continue;
      // Each line found uses up one copy, so two equal comments before need two after. Extra
      // copies, such as added blank lines, are allowed.
      EXPECT_GT(kept[line]--, 0) << "lost: \"" << line << '"';
    }
  }
}

}  // namespace
}  // namespace brindlex
