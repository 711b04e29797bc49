// Large results and file contents travel outside the message path, by
// single-use tickets, and arrive byte for byte: non-ASCII text, a
// byte-order mark, a NUL, line breaks of both kinds. A ticket works once,
// for the page it was issued to.
#include "integration_test.hpp"

#include <cstdint>

namespace brindlex::integration {
namespace {

// Larger than the threshold from which results and arguments go apart.
std::string large_text() {
  std::string text = "\xEF\xBB\xBF";
  for (int row = 0; text.size() < (std::size_t{1} << 20); ++row) {
    text += "| " + std::to_string(row) + " | Élodie paie 5,50 € | \xF0\x9D\x84\x9E |\r\n";
  }
  return text + "fin\n";
}

// FNV-1a over the bytes, as the page computes it over its text's UTF-8.
std::uint32_t fnv(std::string_view bytes) {
  std::uint32_t hash = 0x811c9dc5;
  for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 0x01000193;
  return hash;
}

constexpr int made_rows = 40000;
constexpr std::string_view made_row = "Zoé paie 5,50 € — \xF0\x9D\x84\x9E ✓\r\n";

// Reads a large file, writes it back under another name, writes a large
// text of its own (with a NUL) and reads it again; reports what it saw
// and which way each reply came ("<": text pushed into the top document,
// "t": text fetched, as frames do and as a text with a NUL must be, "u":
// content posted in pieces).
std::string round_trip_script(const std::string& source, const std::string& copy, const std::string& made) {
  return R"JS(
    const tags = [];
    addEventListener("brindlex:reply", (event) => { const d = event.detail; tags.push(d[d.indexOf("\n") + 1]); }, true);
    const digest = (text) => {
      const bytes = new TextEncoder().encode(text);
      let hash = 0x811c9dc5;
      for (let i = 0; i < bytes.length; ++i) hash = Math.imul(hash ^ bytes[i], 0x01000193) >>> 0;
      return { size: bytes.length, fnv: hash };
    };
    const result = { who: "transfers" };
    const read = await t.call("read_text_file", { path: )JS" + js(source) + R"JS( });
    result.read = read.ok ? digest(read.value) : read;
    result.first = read.ok ? read.value.charCodeAt(0) : null;
    result.copy = await t.call("write_text_file", { path: )JS" + js(copy) + R"JS(, content: read.value });
    const made = "\ufeff" + )JS" + js(std::string(made_row)) + ".repeat(" + std::to_string(made_rows) + R"JS() + "\u0000fin";
    result.made = await t.call("write_text_file", { path: )JS" + js(made) + R"JS(, content: made });
    const back = await t.call("read_text_file", { path: )JS" + js(made) + R"JS( });
    result.sameBack = back.ok && back.value === made;
    result.tags = tags;
    t.report(result);
  )JS";
}

struct CallingPage {
  std::string label;
  enum { trusted_page, trusted_frame, embedded_page } page;
  nlohmann::json tags;  // the ways the four replies came
};
void PrintTo(const CallingPage& value, std::ostream* out) { *out << value.label; }

class TransferIntegration : public WindowTest, public ::testing::WithParamInterface<CallingPage> {};

TEST_P(TransferIntegration, LargeTextsArriveIntactBothWays) {
  const auto folder = home->files();
  std::filesystem::create_directories(folder);
  const std::string source_text = large_text();
  write_file(folder / "source.md", source_text);
  const std::string script = round_trip_script((folder / "source.md").string(), (folder / "copy.md").string(),
                                               (folder / "made.md").string());
  switch (GetParam().page) {
    case CallingPage::embedded_page:
      serve_embedded_script(script);
      start_program(untrusted->url("/never-loaded"), test_pages_program());
      break;
    case CallingPage::trusted_frame:
      // A frame of the server's own page, which cannot be pushed into.
      trusted->serve("/app", trusted_page(R"JS(
        const frame = document.createElement("iframe");
        frame.src = "/framed";
        document.body.appendChild(frame);
      )JS"));
      trusted->serve("/framed", trusted_page(script));
      start_program(trusted->url("/app"));
      break;
    case CallingPage::trusted_page:
      trusted->serve("/app", trusted_page(script));
      start_program(trusted->url("/app"));
      break;
  }

  const auto report = await_report("transfers", Deadline(std::chrono::seconds(60)));
  ASSERT_TRUE(report);
  SCOPED_TRACE(report->dump().substr(0, 600));
  EXPECT_EQ(report->at("read"), (nlohmann::json{{"size", source_text.size()}, {"fnv", fnv(source_text)}}));
  EXPECT_EQ(report->at("first"), 0xFEFF) << "the byte-order mark is part of the text";
  EXPECT_EQ(report->at("copy"), resolved(nullptr));
  EXPECT_EQ(read_file(folder / "copy.md"), source_text);

  std::string made = "\xEF\xBB\xBF";
  for (int row = 0; row < made_rows; ++row) made += made_row;
  made += std::string(1, '\0') + "fin";
  EXPECT_EQ(report->at("made"), resolved(nullptr));
  EXPECT_EQ(read_file(folder / "made.md"), made);
  EXPECT_EQ(report->at("sameBack"), true);
  EXPECT_EQ(report->at("tags"), GetParam().tags) << "each large text went apart";
}

INSTANTIATE_TEST_SUITE_P(, TransferIntegration,
                         ::testing::Values(CallingPage{"TrustedPage", CallingPage::trusted_page, {"<", "u", "u", "t"}},
                                           CallingPage{"TrustedFrame", CallingPage::trusted_frame, {"t", "u", "u", "t"}},
                                           CallingPage{"EmbeddedPage", CallingPage::embedded_page, {"<", "u", "u", "t"}}),
                         [](const auto& test) { return test.param.label; });

using TicketIntegration = WindowTest;

// The page makes its calls by hand, so that it holds the raw transfer
// addresses: a frame of another origin is refused one, the page itself
// gets it once, and a second try (a replay) is refused.
TEST_F(TicketIntegration, TicketWorksOnceAndForItsOwnOriginOnly) {
  const auto folder = home->files();
  std::filesystem::create_directories(folder);
  constexpr int rows = 30000;
  std::string text = "\xEF\xBB\xBF";
  for (int row = 0; row < rows; ++row) text += "ligne é\n";
  // With a NUL, which only a fetch can carry: the top page gets an address.
  text += '\0';
  write_file(folder / "source.md", text);
  const std::string content = "contenu envoyé à part ✓";

  untrusted->serve("/peer", untrusted_page(R"JS(
    addEventListener("message", async (event) => {
      let outcome;
      try {
        const response = await fetch(event.data);
        outcome = { status: response.status, text: await response.text() };
      } catch (error) {
        outcome = { error: String(error) };
      }
      event.source.postMessage(outcome, "*");
    });
  )JS"));
  trusted->serve("/app", trusted_page(R"JS(
    // A call made straight through the relay, under an id the bridge does
    // not know: its reply is left to this page.
    const raw = (callLine, args) => new Promise((resolve) => {
      const id = 900001;
      const listener = (event) => {
        const detail = event.detail;
        const cut = detail.indexOf("\n");
        if (Number(detail.slice(0, cut)) !== id) return;
        removeEventListener("brindlex:reply", listener, true);
        resolve(detail.slice(cut + 1));
      };
      addEventListener("brindlex:reply", listener, true);
      dispatchEvent(new CustomEvent("brindlex:call",
                                    { detail: id + "\n" + JSON.stringify(callLine) + "\n" + JSON.stringify(args) }));
    });
    const attempt = async (url, init) => {
      try {
        const response = await fetch(url, init);
        return { status: response.status, text: await response.text() };
      } catch (error) {
        return { error: String(error) };
      }
    };

    const download = await raw(["read_text_file", false, null],
                               { path: )JS" + js((folder / "source.md").string()) + R"JS( });
    const url = download.slice(1);
    const frame = document.createElement("iframe");
    const loaded = new Promise((resolve) => frame.addEventListener("load", resolve));
    const answered = new Promise((resolve) => addEventListener("message", (event) => resolve(event.data)));
    frame.src = )JS" + js(untrusted->url("/peer")) + R"JS(;
    document.body.appendChild(frame);
    await loaded;
    frame.contentWindow.postMessage(url, "*");
    const fromOther = await answered;
    const own = await attempt(url);
    const replayed = await attempt(url);

    const upload = await raw(["write_text_file", false, "content"],
                             { path: )JS" + js((folder / "target.md").string()) + R"JS( });
    const uploadUrl = upload.slice(1);
    const posted = await attempt(uploadUrl, { method: "POST", body: )JS" + js(content) + R"JS( });
    const reposted = await attempt(uploadUrl, { method: "POST", body: "autre" });
    const expected = "\ufeff" + "ligne é\n".repeat()JS" + std::to_string(rows) + R"JS() + "\u0000";
    t.report({ who: "tickets", tag: download[0], fromOther, own: { status: own.status, same: own.text === expected },
               replayed, uploadTag: upload[0], posted, reposted });
  )JS"));

  start_program(trusted->url("/app"));
  const auto report = await_report("tickets", Deadline(std::chrono::seconds(60)));
  ASSERT_TRUE(report);
  SCOPED_TRACE(report->dump());
  const auto refusal = [](const char* why) { return nlohmann::json{{"status", 403}, {"text", why}}; };
  EXPECT_EQ(report->at("tag"), "t");
  EXPECT_EQ(report->at("fromOther"), refusal("Transfert refusé : ticket émis pour une autre origine"));
  EXPECT_EQ(report->at("own"), (nlohmann::json{{"status", 200}, {"same", true}})) << "the page's own ticket still works";
  EXPECT_EQ(report->at("replayed"), refusal("Transfert refusé : ticket inconnu ou déjà utilisé"));
  EXPECT_EQ(report->at("uploadTag"), "u");
  EXPECT_EQ(report->at("posted"), (nlohmann::json{{"status", 200}, {"text", "1null"}}));
  EXPECT_EQ(report->at("reposted"), refusal("Transfert refusé : ticket inconnu ou déjà utilisé"));
  EXPECT_EQ(read_file(folder / "target.md"), content);
}

}  // namespace
}  // namespace brindlex::integration
