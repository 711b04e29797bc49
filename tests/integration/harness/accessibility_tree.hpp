#pragma once
// The program's windows as a screen reader reads them: its accessibility
// tree over AT-SPI, on the test's own session bus (whose accessibility bus
// the bus starts on demand), read by harness/accessibility_tree.py with
// Debian's Python and its AT-SPI bindings (gir1.2-atspi-2.0).
//
// Each node: {"role", "name", "states": [...], "attributes": {...},
// "children": [...]}, with AT-SPI's role and state names ("push button",
// "focused"), and for a button "box": [x, y, width, height] in its window.

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "harness/program_run.hpp"
#include "harness/wait.hpp"

namespace brindlex::integration {

using AccessibleNode = nlohmann::json;
using NodeTest = std::function<bool(const AccessibleNode&)>;

// The environment the program needs for its tree to be read: the bridge
// on (the fixture turns it off for every other test).
inline Environment with_accessibility() { return {{"NO_AT_BRIDGE", "0"}}; }

class AccessibilityTree {
 public:
  // `environment`: the test's display and session bus.
  explicit AccessibilityTree(Environment environment) : m_environment(std::move(environment)) {}

  // The trees of the program's applications (its UI process; the web
  // process's document hangs below the web view); empty on failure.
  std::vector<AccessibleNode> read() const;
  // The first node, depth first, that passes `test`, read again until one
  // does or the deadline passes.
  std::optional<AccessibleNode> await(const NodeTest& test, const Deadline& deadline) const;
  // What a failed test prints: every tree as indented "role «name» [states]" lines.
  std::string outline() const;

 private:
  Environment m_environment;
};

bool has_state(const AccessibleNode& node, std::string_view state);
// The first node at or below `node` that passes `test`.
const AccessibleNode* find_node(const AccessibleNode& node, const NodeTest& test);
// All the names at or below `node`, depth first, joined by " | ".
std::string names_below(const AccessibleNode& node);

}  // namespace brindlex::integration
