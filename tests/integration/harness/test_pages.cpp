/*
 * Builds pages that make calls to the program under test and checks what they report. A table of
 * CallCase becomes a page script in call_cases_script(), test_page() places it behind the helper,
 * and expect_outcomes() compares the posted report with the same table. Values enter the scripts
 * through js(), while whole scripts and argument expressions are pasted in as they are.
 */
#include "harness/test_pages.hpp"

#include <gtest/gtest.h>

namespace brindlex::integration {

std::string page_helper(std::string_view report_url) {
  return R"JS(
var t = (() => {
  const reportUrl = )JS" + js(std::string(report_url)) + R"JS(;
  const describe = (error) => typeof error === "string" ? error : "[" + typeof error + "] " + String(error);
  async function call(name, args) {
    try {
      return { ok: true, value: await window.__BRINDLEX__.core.invoke(name, args) };
    } catch (error) {
      return { ok: false, error: describe(error), plain: typeof error === "string" };
    }
  }
  function report(data) {
    return fetch(reportUrl, { method: "POST", mode: "no-cors", body: JSON.stringify(data) });
  }
  addEventListener("error", (event) => report({ script_error: String(event.message), where: location.href }));
  addEventListener("unhandledrejection", (event) => report({ script_error: describe(event.reason), where: location.href }));
  return { call, report, describe };
})();
)JS";
}

// The async wrapper lets the script use await and turns what it throws into an unhandled
// rejection, which the helper reports. The newline before the closing brace keeps a final //
// comment in the script from swallowing it.
std::string test_page(std::string_view report_url, std::string_view script) {
  // Two script elements: a syntax error in the test's own script is then
  // still reported by the helper.
  return "<!doctype html>\n<html><head><meta charset=\"utf-8\"><title>test page</title></head><body><script>" +
         page_helper(report_url) + "</script><script>\n(async () => {\n" + std::string(script) +
         "\n})();\n</script></body></html>\n";
}

std::string js(const nlohmann::json& value) {
  // ASCII-only JSON is a valid JavaScript literal; "<\/" keeps a string
  // holding "</script>" from ending the script element around it.
  std::string text = value.dump(-1, ' ', /*ensure_ascii=*/true);
  // Each insertion makes the match one character longer, so the search resumes at + 3, just behind
  // "<\/".
  for (std::size_t at = text.find("</"); at != std::string::npos; at = text.find("</", at + 3)) text.insert(at + 1, "\\");
  return text;
}

// resolved(3) is {"ok": true, "value": 3}. A call that resolves to undefined reports no `value` at
// all, because JSON.stringify drops it.
nlohmann::json resolved(nlohmann::json value) { return {{"ok", true}, {"value", std::move(value)}}; }

nlohmann::json rejected(std::string text) { return {{"ok", false}, {"error", std::move(text)}, {"plain", true}}; }

std::string call_cases_script(const std::vector<CallCase>& cases, std::string_view who) {
  std::string script = "const results = [];\n";
  for (const auto& c : cases) script += "results.push(await t.call(" + js(c.name) + ", " + c.args + "));\n";
  script += "t.report({ who: " + js(std::string(who)) + ", results });\n";
  return script;
}

void expect_outcomes(const std::vector<CallCase>& cases, const nlohmann::json& report) {
  const auto& results = report.at("results");
  // Results are paired with cases by index, so a differing count ends the check here.
  ASSERT_EQ(results.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    const auto& got = results[i];
    SCOPED_TRACE("call " + c.name + " with " + c.args);
    // not_rejected_with wins over rejected_prefix, and both win over `expected`.
    if (!c.not_rejected_with.empty()) {
      EXPECT_FALSE(got.value("ok", true) == false && got.value("error", "") == c.not_rejected_with) << got.dump();
    } else if (!c.rejected_prefix.empty()) {
      EXPECT_EQ(got.value("ok", true), false) << got.dump();
      EXPECT_TRUE(got.value("plain", false)) << "the rejection must be a plain string: " << got.dump();
      EXPECT_TRUE(got.value("error", "").starts_with(c.rejected_prefix)) << got.dump();
    } else {
      EXPECT_EQ(got, c.expected);
    }
  }
}

}  // namespace brindlex::integration
