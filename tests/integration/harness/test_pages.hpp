#pragma once
// The pages the tests serve. Every page script starts with a small helper
// object `t`:
//   t.call(name, args)  → {ok: true, value} or {ok: false, error, plain}
//                         (plain: the rejection was a string, as it must be)
//   t.report(object)    → POSTs the object to the report address
// and script errors are reported too, so a broken page fails its test at
// once instead of at the deadline.

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace brindlex::integration {

// The helper's source; `report_url` is where reports go.
std::string page_helper(std::string_view report_url);

// A whole HTML page running `script` after the helper.
std::string test_page(std::string_view report_url, std::string_view script);

// A JavaScript literal for a value (strings quoted and escaped).
std::string js(const nlohmann::json& value);

// The outcome objects that t.call() reports, for comparisons.
nlohmann::json resolved(nlohmann::json value);
nlohmann::json rejected(std::string text);

// One call of a table of calls made by a page, and what must come back.
struct CallCase {
  std::string name;  // the call name, as the page sends it
  std::string args;  // a JavaScript expression for the arguments
  nlohmann::json expected;  // resolved(...) or rejected(...), compared whole
  // When set, only this start of the rejection text is compared (for
  // texts whose wording is the JSON reader's and not fixed).
  std::string rejected_prefix{};
  // When set, any answer but this rejection is right (for host operations
  // whose own behaviour is not under test, only that the policy let them by).
  std::string not_rejected_with{};
};

// A page script making the calls in order and reporting
// {who, results: [outcome, ...]}.
std::string call_cases_script(const std::vector<CallCase>& cases, std::string_view who);

// Checks each outcome of the report against its case (one failure per
// mismatch, naming the call).
void expect_outcomes(const std::vector<CallCase>& cases, const nlohmann::json& report);

}  // namespace brindlex::integration
