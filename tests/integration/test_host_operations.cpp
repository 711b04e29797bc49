// What the host operations answer to a built-in page: paths, window
// queries, images and events, including the failures for page-supplied
// numbers and payloads outside their bounds.
#include <sys/stat.h>

#include <filesystem>

#include "integration_test.hpp"

namespace brindlex::integration {
namespace {

using HostOperationsIntegration = WindowTest;

// Builds the whole rejection message for an integer argument, so a case supplies only what
// differs. `found` must already say what kind of value it was: "the number 1.5" for a number, "a
// string" for any text. The message is matched in full, so its wording here has to stay in step
// with the program's.
std::string integer_text(std::string_view operation, std::string_view key, std::string_view range,
                         std::string_view found) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(operation) + "`: expected an integer from " +
         std::string(range) + ", found " + std::string(found);
}

TEST_F(HostOperationsIntegration, BuiltInPageGetsRealAnswers) {
  const std::string home_folder = home->home().string();
  const std::string app_data = (home->data_home() / "com.brindlex.vellumory").string();
  const std::string image_width = "host:image|from_rgba";

  const std::vector<CallCase> cases{
      {"host:app|name", "{}", resolved("Brindlex Vellumory")},
      {"host:app|identifier", "{}", resolved("com.brindlex.vellumory")},
      {"host:app|supports_multiple_windows", "{}", resolved(false)},
      {"host:path|resolve_directory", "{ directory: 'home' }", resolved(home_folder)},
      {"host:path|resolve_directory", "{ directory: 'app_data', path: 'a/../b.txt' }", resolved(app_data + "/b.txt")},
      {"host:path|resolve_directory", "{ directory: 'nowhere' }", rejected("Dossier inconnu : nowhere")},
      {"host:path|join", "{ paths: ['a', 'b/../c'] }", resolved("a/c")},
      {"host:path|resolve", "{ paths: ['x', 'y'] }", resolved((home->work() / "x/y").string())},
      {"host:path|normalize", "{ path: '/a/./b/../c' }", resolved("/a/c")},
      {"host:path|dirname", "{ path: '/a/b.txt' }", resolved("/a")},
      {"host:path|basename", "{ path: '/a/b.txt', ext: '.txt' }", resolved("b")},
      {"host:path|extname", "{ path: '/a/b.tar.gz' }", resolved("gz")},
      {"host:path|extname", "{ path: '/a/b' }", rejected("Pas d'extension : /a/b")},
      {"host:path|is_absolute", "{ path: 'a' }", resolved(false)},
      {"host:path|join", "{ paths: 'a' }",
       rejected("invalid args `paths` for command `host:path|join`: expected an array of strings, found a string")},
      {"host:window|list", "{}", resolved({"main"})},
      {"host:window|title", "{}", resolved("Brindlex Vellumory")},
      {"host:window|is_visible", "{}", resolved(true)},
      {"host:window|is_fullscreen", "{}", resolved(false)},
      {"host:window|scale_factor", "{}", resolved(1)},
      {"host:window|activity_name", "{}",
       rejected("Opération réservée aux systèmes mobiles : host:window|activity_name")},
      // Images: made from pixels, read back, closed.
      {image_width, "{ rgba: [255, 0, 0, 255, 0, 255, 0, 128], width: 2, height: 1 }", resolved(1)},
      {"host:image|size", "{ rid: 1 }", resolved({{"width", 2}, {"height", 1}})},
      {"host:image|rgba", "{ rid: 1 }", resolved({255, 0, 0, 255, 0, 255, 0, 128})},
      {"host:resources|close", "{ rid: 1 }", resolved(nullptr)},
      {"host:image|size", "{ rid: 1 }", rejected("Ressource inconnue : 1")},
      {image_width, "{ rgba: [0, 0, 0, 0], width: 1, height: 2 }", rejected("Image invalide : 4 octets pour 1×2 pixels")},
      // Numbers from the page are checked before they are converted.
      {image_width, "{ rgba: [0, 0, 0, 0], width: 1.5, height: 1 }",
       rejected(integer_text(image_width, "width", "1 to 16384", "the number 1.5"))},
      {image_width, "{ rgba: [0, 0, 0, 0], width: 1e300, height: 1 }",
       rejected(integer_text(image_width, "width", "1 to 16384", "the number 1e+300"))},
      {image_width, "{ rgba: [0, 0, 0, 0], width: 1, height: -1 }",
       rejected(integer_text(image_width, "height", "1 to 16384", "the number -1"))},
      {"host:image|size", "{ rid: 4294967297 }",
       rejected(integer_text("host:image|size", "rid", "0 to 2147483647", "the number 4294967297"))},
      {"host:event|unlisten", "{ id: 'x' }",
       rejected(integer_text("host:event|unlisten", "id", "0 to 2147483647", "a string"))},
      // Payloads are bounded in depth and size.
      {"host:event|emit", "{ event: 'deep', payload: JSON.parse('['.repeat(100) + ']'.repeat(100)) }",
       rejected("invalid args for command `host:event|emit`: the arguments are nested deeper than 64 levels")},
      {"host:event|emit", "{ event: 'big', payload: 'x'.repeat(17 * 1024 * 1024) }",
       rejected("invalid args for command `host:event|emit`: the arguments are larger than the limit of 16777216 bytes")},
  };
  // Events: a listener receives what the page emits, until it stops
  // listening; from then on the host sends that event no more. The page
  // sees every delivery itself, whoever listens, since the bridge would
  // hide a delivery to a handler it has dropped. Deliveries arrive in the
  // order they were emitted, so once 'pong' is in, any 'ping' sent after
  // the unlisten would be in too.
  const std::string events = R"(
    const received = [];
    const delivered = [];
    addEventListener('brindlex:event', (event) => delivered.push(event.detail.event), true);
    let firstPing;
    const pinged = new Promise((resolve) => { firstPing = resolve; });
    const stop = await __BRINDLEX__.event.listen('ping', (event) => { received.push(event); firstPing(); });
    let pong;
    const ponged = new Promise((resolve) => { pong = resolve; });
    await __BRINDLEX__.event.listen('pong', () => pong());
    await __BRINDLEX__.event.emit('ping', { n: 1, text: 'é' });
    await __BRINDLEX__.event.emit('other', 1);
    await pinged;
    await stop();
    await __BRINDLEX__.event.emit('ping', { n: 2 });
    await __BRINDLEX__.event.emit('pong', null);
    await ponged;
    t.report({ who: 'events', received, delivered });
  )";
  serve_embedded_script(call_cases_script(cases, "operations") + events);

  start_program(untrusted->url("/never-loaded"), test_pages_program());
  const auto report = await_report("operations");
  ASSERT_TRUE(report);
  expect_outcomes(cases, *report);

  const auto received = await_report("events");
  ASSERT_TRUE(received);
  EXPECT_EQ(received->at("received"), nlohmann::json::parse(R"([{"event":"ping","payload":{"n":1,"text":"é"}}])"));
  EXPECT_EQ(received->at("delivered"), nlohmann::json::parse(R"(["ping","pong"])"))
      << "the host went on sending an event nobody listens to any more";
}

// An image opened by path is read as the file commands read: a pipe is
// refused at once rather than waited for, and the window answers other
// calls meanwhile.
TEST_F(HostOperationsIntegration, ImagesOpenedByPathLeaveTheWindowFree) {
  // 2×1 pixels: opaque red, then half-transparent green.
  const std::string png(
      "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x01"
      "\x08\x06\x00\x00\x00\xf4\x22\x7f\x8a\x00\x00\x00\x0f\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\xf0\x1f"
      "\x08\x1b\x00\x10\x79\x03\x7e\x7d\x63\xce\xd7\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
      72);
  const auto folder = home->files();
  // The PNG contains zero bytes, which is why the string above was built with an explicit length.
  write_file(folder / "pixels.png", png);
  // Sparse: larger than any file the program reads, without the disk space.
  write_file(folder / "huge.png", png);
  // 512 × 2^20 + 1 = 536870913 bytes, one over 512 MiB. The start is still a valid PNG, so the
  // refusal can only come from the size.
  std::filesystem::resize_file(folder / "huge.png", (std::uintmax_t{512} << 20) + 1);
  // Nothing ever opens the writing end, so an ordinary blocking open for reading would hang. Mode
  // 0600 lets the owner read it, which rules out a permission error as the cause of the refusal.
  ASSERT_EQ(::mkfifo((folder / "pipe.png").c_str(), 0600), 0);
  const auto path_of = [&](std::string_view name) { return "{ path: " + js((folder / name).string()) + " }"; };

  const std::string from_path = "host:image|from_path";
  // pixels.png must come first: it takes resource 1, which the next case reads back to prove that
  // the file was decoded to the right pixels.
  const std::vector<CallCase> cases{
      {from_path, path_of("pixels.png"), resolved(1)},
      {"host:image|rgba", "{ rid: 1 }", resolved({255, 0, 0, 255, 0, 255, 0, 128})},
      {from_path, path_of("missing.png"), rejected("Image illisible : No such file or directory (os error 2)")},
      {from_path, path_of("huge.png"), rejected("Image illisible : File too large (os error 27)")},
  };
  // Promise.all starts both calls before either has answered. The first raw string stops right
  // after the comma, and the second opens with the parenthesis that closes t.call.
  const std::string pipe = R"(
    const [image, name] = await Promise.all([
      t.call('host:image|from_path', )" + path_of("pipe.png") + R"(),
      t.call('host:app|name', {}),
    ]);
    t.report({ who: 'pipe', image, name });
  )";
  serve_embedded_script(call_cases_script(cases, "paths") + pipe);

  start_program(untrusted->url("/never-loaded"), test_pages_program());
  const auto report = await_report("paths");
  ASSERT_TRUE(report);
  expect_outcomes(cases, *report);

  // If opening the pipe waited for a writer, Promise.all would not settle and no report would
  // come, so a hang fails here.
  const auto piped = await_report("pipe");
  ASSERT_TRUE(piped);
  EXPECT_EQ(piped->at("image"), rejected("Image illisible : Operation not supported (os error 95)"));
  EXPECT_EQ(piped->at("name"), resolved("Brindlex Vellumory"));
}

}  // namespace
}  // namespace brindlex::integration
