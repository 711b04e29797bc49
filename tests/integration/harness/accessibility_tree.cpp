/*
 * Runs a script that prints the program's accessibility trees as JSON, then searches or prints the
 * parsed result. await() and outline() both start from read(), which runs the script afresh, so a
 * node returned earlier does not follow later changes in the program. An entry without "role" is
 * not treated as a node: find_node() passes over it with all it holds, and the outline prints it
 * as raw JSON.
 */
#include "harness/accessibility_tree.hpp"

#include <algorithm>

namespace brindlex::integration {
namespace {

// The name the program's UI process gives itself on the accessibility bus.
constexpr const char* program_name = "brindlex-quorvy";

}  // namespace

std::vector<AccessibleNode> AccessibilityTree::read() const {
  const auto result = support::run_tool({"/usr/bin/python3", BRINDLEX_ACCESSIBILITY_TREE_SCRIPT, program_name},
                                        m_environment, Deadline(20s));
  // A failed run and output that is no JSON array both give an empty list, which await() takes as
  // "not there yet" and tries again.
  if (!result || !result->status.exited || result->status.code != 0) return {};
  const auto trees = nlohmann::json::parse(result->output, nullptr, false);
  if (!trees.is_array()) return {};
  return trees.get<std::vector<AccessibleNode>>();
}

std::optional<AccessibleNode> AccessibilityTree::await(const NodeTest& test, const Deadline& deadline) const {
  std::optional<AccessibleNode> found;
  iterate_until(
      [&] {
        for (const auto& tree : read()) {
          if (const auto* node = find_node(tree, test)) {
            // Copied, because `node` points into the list read() returned, which is gone once the
            // loop ends.
            found = *node;
            return true;
          }
        }
        return false;
      },
      deadline);
  return found;
}

namespace {

void outline_into(std::string& text, const AccessibleNode& node, int depth) {
  if (!node.contains("role")) {
    text += node.dump() + "\n";
    return;
  }
  text += std::string(static_cast<std::size_t>(depth) * 2, ' ') + node.at("role").get<std::string>() + " «" +
          node.at("name").get<std::string>() + "»";
  for (const auto& state : node.at("states")) {
    const std::string name = state.get<std::string>();
    if (name == "focused" || name == "showing" || name == "active" || name == "modal") text += " " + name;
  }
  for (const auto& [key, value] : node.at("attributes").items()) text += " " + key + "=" + value.dump();
  text += "\n";
  for (const auto& child : node.at("children")) outline_into(text, child, depth + 1);
}

}  // namespace

std::string AccessibilityTree::outline() const {
  std::string text;
  for (const auto& tree : read()) outline_into(text, tree, 0);
  return text.empty() ? "(no tree)" : text;
}

bool has_state(const AccessibleNode& node, std::string_view state) {
  const auto& states = node.at("states");
  return std::ranges::any_of(states, [&](const auto& s) { return s.template get<std::string>() == state; });
}

const AccessibleNode* find_node(const AccessibleNode& node, const NodeTest& test) {
  if (!node.contains("role")) return nullptr;
  if (test(node)) return &node;
  for (const auto& child : node.at("children")) {
    if (const auto* found = find_node(child, test)) return found;
  }
  return nullptr;
}

std::string names_below(const AccessibleNode& node) {
  // Defaults stand in for a missing name or missing children, and an empty name adds no separator:
  // "A" with children "" and "B" gives "A | B".
  std::string names = node.value("name", "");
  for (const auto& child : node.value("children", nlohmann::json::array())) {
    const std::string below = names_below(child);
    if (!below.empty()) names += (names.empty() ? "" : " | ") + below;
  }
  return names;
}

}  // namespace brindlex::integration
