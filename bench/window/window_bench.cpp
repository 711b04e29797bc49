// Times the real program against bare_webview, a window that does only
// what the engine itself needs, on a private X screen and a loopback
// server whose page is the program's trusted server: start-up to the
// remote page's load event, peak memory of the whole process tree, small
// calls, a 64 MiB text read and written, and a 100 000-file listing, with
// the extra memory and the longest stall of the window's main loop during
// each. Prints the medians with their spread, their ratio and the target.
// It reports and does not judge: the exit status is 0 whatever the ratios.
//
//   window_bench [--quick] [--only startup|calls|read|write|list] [--program PATH]
//
//   --quick    fewer repetitions, for a first look
//   --only     one measurement (startup includes memory)
//   --program  another build of the program, to compare a change

#include <gio/gio.h>
#include <glib-unix.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench_pages.hpp"
#include "bench_server.hpp"
#include "main_loop_probe.hpp"
#include "process_tree.hpp"

namespace brindlex::bench::window {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::atomic<bool> interrupted{false};

// Whether the engine's sandbox can start here, tried once the way the
// program tries it before turning it on.
bool sandbox_starts() {
  static const bool starts = [] {
    const char* argv[] = {"/usr/bin/bwrap", "--unshare-uts", "--unshare-pid", "--unshare-ipc", "--unshare-net",
                          "--ro-bind", "/", "/", "--dev", "/dev", "--proc", "/proc", "--tmpfs", "/tmp",
                          "--die-with-parent", "--", "/usr/bin/xdg-dbus-proxy", "--version", nullptr};
    gint status = 0;
    return g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr,
                        GSpawnFlags(G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL), nullptr, nullptr,
                        nullptr, nullptr, &status, nullptr) &&
           g_spawn_check_wait_status(status, nullptr);
  }();
  return starts;
}

struct Settings {
  int startup_runs = 9;
  int startup_breakdown_runs = 3;
  int memory_runs = 5;
  int call_launches = 6;
  int call_rounds = 3;
  int call_count = 2000;
  int call_warm = 1000;
  int transfer_launches = 3;
  int transfer_rounds = 3;
  int transfer_warm = 1;
  int list_launches = 2;
  int list_rounds = 3;
  std::size_t file_size = std::size_t{64} << 20;
  int list_count = 100000;
  std::string only;  // empty: everything
  std::string program = BRINDLEX_PROGRAM;
};

enum class Side { program, bare };

// ---------------------------------------------------------------- numbers

double median(std::vector<double> values) {
  if (values.empty()) return std::nan("");
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string format(const char* pattern, double value) {
  if (std::isnan(value)) return "n/a";
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

// "412 [405 - 431] n=7": the median, the range and the number of samples.
std::string summary(const std::vector<double>& values, const char* pattern) {
  if (values.empty()) return "no samples";
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  return format(pattern, median(values)) + " [" + format(pattern, *low) + " - " + format(pattern, *high) +
         "] n=" + std::to_string(values.size());
}

// ---------------------------------------------------------------- the machine

// The share of all processors that was busy over `span`, from /proc/stat.
double busy_share(std::chrono::milliseconds span) {
  const auto sample = [] {
    std::ifstream in("/proc/stat");
    std::string label;
    in >> label;
    unsigned long long total = 0;
    unsigned long long idle = 0;
    unsigned long long value = 0;
    // user nice system idle iowait irq softirq steal (guest time is
    // already in user)
    for (int field = 0; field < 8 && in >> value; ++field) {
      total += value;
      if (field == 3 || field == 4) idle += value;
    }
    return std::pair{total, idle};
  };
  const auto [total_before, idle_before] = sample();
  std::this_thread::sleep_for(span);
  const auto [total_after, idle_after] = sample();
  const auto total = static_cast<double>(total_after - total_before);
  return total <= 0 ? 0.0 : 1.0 - static_cast<double>(idle_after - idle_before) / total;
}

// Waits a little for a quiet moment before a launch, so that fewer
// launches are disturbed (see disturbed_share) and repeated.
void wait_for_quiet_machine() {
  const auto give_up = Clock::now() + 5s;
  while (busy_share(300ms) > 0.25 && Clock::now() < give_up && !interrupted.load()) {
    std::this_thread::sleep_for(700ms);
  }
}

std::string load_average() {
  std::ifstream in("/proc/loadavg");
  double one = 0;
  double five = 0;
  in >> one >> five;
  char text[64];
  std::snprintf(text, sizeof text, "%.2f (1 min), %.2f (5 min)", one, five);
  return text;
}

// ---------------------------------------------------------------- files

fs::path make_folder(const fs::path& pattern) {
  std::string name = pattern.string();
  if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + name);
  return name;
}

// A folder removed with everything in it when the bench ends, however it ends.
class ScratchFolder {
 public:
  explicit ScratchFolder(const fs::path& pattern) : m_path(make_folder(pattern)) {}
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
  }
  const fs::path& path() const { return m_path; }

 private:
  fs::path m_path;
};

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string last_lines(const std::string& text, int count) {
  std::size_t at = text.size();
  while (count-- > 0 && at > 0) {
    const std::size_t newline = text.rfind('\n', at - 1);
    at = newline == std::string::npos ? 0 : newline;
  }
  return text.substr(at);
}

// A Markdown table with accented French text, cut to exactly `size` bytes
// on a whole character. Returns its length in UTF-16 units, what the page
// sees as `text.length`.
std::size_t write_table_file(const fs::path& path, std::size_t size) {
  static const char* const names[] = {"Élodie Dupré", "Loïc Besançon", "Zoé Lefèvre", "René Müller", "Hélène Crémieux"};
  static const char* const items[] = {"café crème", "crêpe flambée", "pâté en croûte", "gâteau à l'été", "thé glacé"};
  std::string text = "| n° | client | commande | prix | état |\n|---|---|---|---|---|\n";
  text.reserve(size + 256);
  for (std::size_t row = 1; text.size() < size; ++row) {
    text += "| " + std::to_string(row) + " | " + names[row % 5] + " | " + items[(row / 5) % 5] + " | " +
            std::to_string(row % 97) + ",50 € | " + (row % 3 == 0 ? "réservé" : "livré") + " |\n";
  }
  text.resize(size);
  // Never end inside a multi-byte character: pad the cut one with spaces.
  std::size_t lead = text.size();
  while (lead > 0 && (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80) --lead;
  if (lead > 0 && static_cast<unsigned char>(text[lead - 1]) >= 0xC0) {
    std::fill(text.begin() + static_cast<std::ptrdiff_t>(lead - 1), text.end(), ' ');
  }
  std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));

  std::size_t units = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) != 0x80) units += byte >= 0xF0 ? 2 : 1;
  }
  return units;
}

// `count` empty ".md" files, created in a shuffled order with one name in
// ten accented, as the listing benchmark of the command itself has them.
void write_list_folder(const fs::path& folder, int count) {
  fs::create_directories(folder);
  std::vector<int> order(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) order[static_cast<std::size_t>(i)] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(42));
  for (const int i : order) {
    const std::string name = (i % 10 == 0 ? "r\xC3\xA9sum\xC3\xA9-" : "note-") + std::to_string(i) + ".md";
    std::ofstream(folder / name, std::ios::binary);
  }
}

std::string url_encode(const std::string& text) {
  gchar* encoded = g_uri_escape_string(text.c_str(), nullptr, FALSE);
  std::string result = encoded;
  g_free(encoded);
  return result;
}

// ---------------------------------------------------------------- the reply timing log

struct TimingEvent {
  std::string name;
  double start_ms = 0;  // wall clock
  double end_ms = 0;
  std::size_t length = 0;
  std::string head;
};

std::vector<TimingEvent> parse_timing_log(const std::string& text) {
  std::vector<TimingEvent> events;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    TimingEvent event;
    long long start = 0;
    long long end = 0;
    if (fields >> event.name >> start >> end >> event.length >> event.head) {
      event.start_ms = static_cast<double>(start) / 1000.0;
      event.end_ms = static_cast<double>(end) / 1000.0;
      events.push_back(std::move(event));
    }
  }
  return events;
}

// One measured round of a page, in the page's wall-clock ms.
struct Round {
  double ms = 0;
  double start = 0;
  double end = 0;
};

// Where the time of one round went, as far as it can be seen from outside
// the program: labelled steps in ms, in order. Empty when the round's
// events were not all seen.
using Steps = std::vector<std::pair<std::string, double>>;

enum class Transfer { read, write, list };
const char* transfer_name(Transfer transfer) {
  return transfer == Transfer::read ? "read" : transfer == Transfer::write ? "write" : "list";
}

Steps steps_of(Transfer transfer, bool ours, const Round& round, const std::vector<TimingEvent>& events) {
  const auto after = [&](std::vector<TimingEvent>::const_iterator from, auto&& is) {
    auto found = std::find_if(from, events.end(), is);
    return found != events.end() && found->start_ms <= round.end + 1 ? found : events.end();
  };
  // The call's message: the first the handler read after the page made
  // the call. Ours begins with the relay's line, then the page's, of which
  // the log keeps the first few characters.
  const char* mark = transfer == Transfer::read ? "[\"read" : transfer == Transfer::write ? "[\"writ" : "[\"list";
  const auto call = after(events.begin(), [&](const TimingEvent& event) {
    return event.name == "to_string" && event.start_ms >= round.start - 2.0 &&
           (ours ? event.head.find(mark) != std::string::npos
                 : transfer == Transfer::read ? event.head == "read" : event.length >= (std::size_t{1} << 20));
  });
  if (call == events.end()) return {};
  const auto handed = after(call, [](const TimingEvent& event) { return event.name == "return_value"; });
  if (handed == events.end()) return {};
  Steps steps{{"page call -> native handler has the message", call->start_ms - round.start}};
  if (ours) {
    steps.emplace_back("native: the call until its reply is handed over", handed->end_ms - call->start_ms);
    const auto fetched = after(handed, [](const TimingEvent& event) { return event.name == "scheme_request"; });
    if (fetched != events.end()) {
      const bool upload = transfer == Transfer::write;
      steps.emplace_back(upload ? "reply -> the posted content reaches the native side"
                                : "reply -> the page asks for the transfer",
                         fetched->start_ms - handed->end_ms);
      steps.emplace_back(upload ? "-> written, answered, page resumes" : "-> the page has the result",
                         round.end - fetched->start_ms);
    } else {
      steps.emplace_back("-> the page has the result", round.end - handed->end_ms);
    }
  } else {
    if (transfer == Transfer::write) {
      steps.emplace_back("native: jsc_value_to_string (JS string -> UTF-8)", call->end_ms - call->start_ms);
      steps.emplace_back("native: write, fsync, reply handed over", handed->end_ms - call->end_ms);
    } else {
      const auto made = after(call, [](const TimingEvent& event) {
        return event.name == "new_string" && event.length >= (std::size_t{1} << 20);
      });
      if (made != events.end()) {
        steps.emplace_back("native: file read", made->start_ms - call->start_ms);
        steps.emplace_back("native: jsc_value_new_string (UTF-8 -> JS string)", made->end_ms - made->start_ms);
        steps.emplace_back("native: webkit_script_message_reply_return_value", handed->end_ms - made->end_ms);
      }
    }
    steps.emplace_back("-> the page has the result", round.end - handed->end_ms);
  }
  steps.emplace_back("total as the page saw it", round.ms);
  return steps;
}

// The most the tree's memory grew during a round over what it held just
// before, in MiB; NaN without samples.
double extra_memory_mib(const std::vector<MemorySample>& timeline, const Round& round) {
  std::optional<std::uint64_t> before;
  std::uint64_t peak = 0;
  for (const MemorySample& sample : timeline) {
    if (sample.wall_ms < round.start) before = sample.kib;
    // Until a little after the end: what the page does with the result
    // counts too.
    if (sample.wall_ms >= round.start && sample.wall_ms <= round.end + 100) peak = std::max(peak, sample.kib);
  }
  if (!before || peak == 0) return std::nan("");
  return peak > *before ? static_cast<double>(peak - *before) / 1024.0 : 0.0;
}

// The longest wait of a ping sent during the round, in ms; NaN if none
// was sent. A ping never answered counts as waiting until the end of the
// probe, which the round's own end bounds from below.
double longest_stall_ms(const std::vector<Ping>& pings, const Round& round) {
  double longest = std::nan("");
  for (const Ping& ping : pings) {
    if (ping.sent_wall_ms < round.start || ping.sent_wall_ms > round.end) continue;
    const double waited = ping.waited_ms >= 0 ? ping.waited_ms : round.end - ping.sent_wall_ms;
    longest = std::isnan(longest) ? waited : std::max(longest, waited);
  }
  return longest;
}

// ---------------------------------------------------------------- the desktop

std::string read_display(Child& xvfb) {
  // -displayfd: Xvfb writes the number it took once it accepts clients.
  const auto number = xvfb.read_line(20s);
  if (!number || number->empty()) throw std::runtime_error("Xvfb did not report its display");
  return ":" + *number;
}

// Both programs ask for the accessibility bus, which the session bus
// starts on the first request and keeps. Asked for here, its start lands
// on no run, and its processes are part of the desktop, not of a program.
void start_accessibility_bus(const std::string& address) {
  GError* error = nullptr;
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (bus == nullptr) {
    g_clear_error(&error);
    return;
  }
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                                nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error);
  if (reply != nullptr) g_variant_unref(reply);
  g_clear_error(&error);
  g_dbus_connection_close_sync(bus, nullptr, nullptr);
  g_object_unref(bus);
}

// ---------------------------------------------------------------- the bench

double ms_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// Others' work (builds, tests) on these two processors spreads the times
// far more than anything in the programs does. Each launch measures how
// much of the machine others used meanwhile; a launch where they took more
// than this share is "disturbed", and is repeated while the budget lasts.
constexpr double disturbed_share = 0.10;

struct Sample {
  double value = 0;
  int launch = 0;  // which launch gave it
  bool clean = false;
};

// Samples of one quantity, for each side.
struct Samples {
  std::vector<Sample> program;
  std::vector<Sample> bare;
  std::vector<Sample>& operator[](Side side) { return side == Side::program ? program : bare; }
  const std::vector<Sample>& operator[](Side side) const { return side == Side::program ? program : bare; }
};

int launches_in(const std::vector<Sample>& samples, bool clean_only) {
  std::vector<int> seen;
  for (const Sample& sample : samples) {
    if ((sample.clean || !clean_only) && std::find(seen.begin(), seen.end(), sample.launch) == seen.end()) {
      seen.push_back(sample.launch);
    }
  }
  return static_cast<int>(seen.size());
}

// The values to go by: those of undisturbed launches when `enough`
// launches were undisturbed, else all of them.
std::vector<double> usable(const std::vector<Sample>& samples, int enough) {
  const bool clean_only = launches_in(samples, true) >= enough;
  std::vector<double> values;
  for (const Sample& sample : samples) {
    if (sample.clean || !clean_only) values.push_back(sample.value);
  }
  return values;
}

// What the rounds of one large transfer gave.
struct TransferResults {
  Samples ms;         // one round
  Samples extra_mib;  // the most the tree's memory grew during a round
  Samples stall_ms;   // the longest stall of the window's main loop in a round
  std::vector<std::string> step_labels;  // in order of first appearance
  std::map<std::string, Samples> steps;
};

struct Results {
  Samples startup_ms;    // exec → the page's load report arrived
  Samples requested_ms;  // exec → the server was asked for the page
  // The program's start-up, from exec, in runs with the timing library.
  Samples loader_requested_ms;     // the loader page asked from the embedded scheme
  Samples breakdown_requested_ms;  // the server page asked for
  Samples breakdown_loaded_ms;     // its load report arrived
  Samples peak_mib;
  Samples calls_ms;  // one round of small calls
  Samples call_send_us;     // page: sending one call, in µs
  Samples call_handler_us;  // native: message in → reply handed over, in µs (timing library)
  TransferResults read;
  TransferResults write;
  TransferResults list;  // the program only
};

struct Launch {
  Side side = Side::program;
  std::string url = {};
  bool handler = false;        // bare_webview answers script messages
  fs::path reply_file = {};    // bare_webview answers "read" with this file
  fs::path write_file = {};    // bare_webview writes other messages there
  bool timing_log = false;     // preload the reply timing library
  bool sample_memory = false;  // peak memory until the report plus 1 s
  bool follow_rounds = false;  // memory every 10 ms and main-loop pings, for the rounds
  std::chrono::milliseconds timeout = 60s;
};

struct Outcome {
  std::optional<Report> report;  // the first report, unless it was an error
  std::string failure;           // why there is no report
  Clock::time_point started;
  double started_wall_ms = 0;  // the same moment on the wall clock, as the timing log has it
  std::optional<Clock::time_point> page_requested;  // the page named by the address
  double peak_mib = 0;
  std::vector<MemorySample> memory;  // with follow_rounds
  std::vector<Ping> pings;           // with follow_rounds
  std::string timing_log;
  int number = 0;       // of the launch, from 1
  double others = 0;    // share of the processors others used meanwhile
  bool clean = false;   // others stayed under disturbed_share
};

class Bench {
 public:
  explicit Bench(Settings settings)
      : m_settings(settings),
        m_scratch(fs::temp_directory_path() / "brindlex-window-bench-XXXXXX"),
        m_work(m_scratch.path()),
        m_xvfb(SpawnOptions{.argv = {"Xvfb", "-displayfd", "1", "-screen", "0", "1600x1000x24", "-nolisten", "tcp",
                                     "-noreset"},
                            .environment = {"PATH=/usr/local/bin:/usr/bin:/bin"},
                            .directory = m_work,
                            .log = m_work / "xvfb.log",
                            .capture_stdout = true}),
        m_display(read_display(m_xvfb)),
        m_bus(SpawnOptions{.argv = {"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address"},
                           .environment = {"PATH=/usr/local/bin:/usr/bin:/bin", "DISPLAY=" + m_display,
                                           "HOME=" + m_work.string(), "XDG_RUNTIME_DIR=" + m_work.string()},
                           .directory = m_work,
                           .log = m_work / "dbus.log",
                           .capture_stdout = true}) {
    const auto bus = m_bus.read_line(20s);
    if (!bus || bus->empty()) throw std::runtime_error("dbus-daemon did not report its address");
    m_bus_address = *bus;
    start_accessibility_bus(m_bus_address);

    m_server.serve("/start.html", pages::start_page(), "text/html; charset=utf-8");
    m_server.serve("/calls.html", pages::calls_page(), "text/html; charset=utf-8");
    m_server.serve("/read.html", pages::read_page(), "text/html; charset=utf-8");
    m_server.serve("/write.html", pages::write_page(), "text/html; charset=utf-8");
    m_server.serve("/list.html", pages::list_page(), "text/html; charset=utf-8");
    m_table_file = m_work / "table.md";
    m_table_units = write_table_file(m_table_file, m_settings.file_size);
    m_written_file = m_work / "written.md";
    m_list_folder = m_work / "list";
    if (m_settings.only.empty() || m_settings.only == "list") write_list_folder(m_list_folder, m_settings.list_count);
  }

  Bench(const Bench&) = delete;
  Bench& operator=(const Bench&) = delete;

  ~Bench() {
    m_bus.end();
    m_xvfb.end();
    // What the session bus started for the desktop came to us as the
    // subreaper; it goes too, before the scratch folder does.
    end_processes(0, [] { return processes_since({}, true); });
  }

  void run();

 private:
  Outcome launch(const Launch& launch);
  std::vector<std::string> environment(const fs::path& home, const Launch& launch) const;
  // Launches pairs, alternating which side goes first, until each side
  // has `wanted` undisturbed launches or `most` pairs were made. `body`
  // launches one side and says whether the launch was undisturbed.
  void alternate(int wanted, int most, const std::function<bool(Side)>& body);
  void measure_startup(Results& results);
  void measure_calls(Results& results);
  void measure_transfer(Transfer transfer, TransferResults& results);
  void print(const Results& results, const std::string& load_before) const;
  static void note_failure(const char* what, Side side, const Outcome& outcome);

  Settings m_settings;
  ScratchFolder m_scratch;
  fs::path m_work;
  Child m_xvfb;
  std::string m_display;
  Child m_bus;
  std::string m_bus_address;
  BenchServer m_server;
  fs::path m_table_file;
  std::size_t m_table_units = 0;
  fs::path m_written_file;
  fs::path m_list_folder;
  int m_launches = 0;
  int m_disturbed = 0;
  // Past this, disturbed launches are no longer made up for: on a machine
  // that stays busy the bench still ends in reasonable time.
  Clock::time_point m_retry_deadline = Clock::now() + 20min;
};

const char* side_name(Side side) { return side == Side::program ? "program" : "bare"; }

std::vector<std::string> Bench::environment(const fs::path& home, const Launch& launch) const {
  // Nothing from the caller's environment: both programs see the same
  // fresh home, screen and session bus. Settings stay in memory and GTK's
  // accessibility bridge stays off, so that no daemon starts during one
  // run and serves the next.
  std::vector<std::string> variables{
      "PATH=/usr/local/bin:/usr/bin:/bin",
      "LANG=C.UTF-8",
      "DISPLAY=" + m_display,
      "DBUS_SESSION_BUS_ADDRESS=" + m_bus_address,
      "HOME=" + home.string(),
      "XDG_CONFIG_HOME=" + (home / "config").string(),
      "XDG_DATA_HOME=" + (home / "data").string(),
      "XDG_CACHE_HOME=" + (home / "cache").string(),
      "XDG_STATE_HOME=" + (home / "state").string(),
      "XDG_RUNTIME_DIR=" + (home / "runtime").string(),
      "NO_AT_BRIDGE=1",
      "GSETTINGS_BACKEND=memory",
  };
  if (launch.side == Side::program) variables.push_back("BRINDLEX_SERVER_URL=" + launch.url);
  if (launch.timing_log) {
    variables.push_back(std::string("LD_PRELOAD=") + REPLY_TIMING_LIBRARY);
    variables.push_back("BRINDLEX_BENCH_TIMING_LOG=" + (home / "timing.log").string());
  }
  return variables;
}

Outcome Bench::launch(const Launch& launch) {
  const fs::path home = make_folder(m_work / "home-XXXXXX");
  for (const char* folder : {"config", "data", "cache", "state", "runtime"}) fs::create_directory(home / folder);
  fs::permissions(home / "runtime", fs::perms::owner_all, fs::perm_options::replace);

  std::vector<std::string> argv;
  if (launch.side == Side::program) {
    argv = {m_settings.program};
  } else {
    argv = {BARE_WEBVIEW, launch.url};
    // The program sandboxes its web content wherever the sandbox starts;
    // that cost is the engine's, so the bare window pays it too.
    if (sandbox_starts()) argv.emplace_back("--sandbox");
    if (launch.handler) argv.emplace_back("--handler");
    if (!launch.reply_file.empty()) {
      argv.emplace_back("--reply-file");
      argv.push_back(launch.reply_file.string());
    }
    if (!launch.write_file.empty()) {
      argv.emplace_back("--write-file");
      argv.push_back(launch.write_file.string());
    }
  }

  Outcome outcome;
  outcome.number = ++m_launches;
  wait_for_quiet_machine();
  m_server.forget();
  {
    // Whatever appears below us from now on is the program's: its web and
    // network processes and anything they start.
    const std::vector<pid_t> desktop = process_tree(::getpid(), true);
    const auto program_processes = [&desktop] { return processes_since(desktop); };
    // Ours: the desktop (Xvfb, the buses) and, once started, the program
    // with everything below it.
    const ForeignCpu others([&desktop] {
      std::vector<pid_t> ours = processes_since(desktop, true);
      ours.insert(ours.end(), desktop.begin() + 1, desktop.end());
      return ours;
    });
    Child child(SpawnOptions{.argv = argv,
                             .environment = environment(home, launch),
                             .directory = home,
                             .log = home / "output.log",
                             .capture_stdout = false});
    outcome.started = child.started();
    outcome.started_wall_ms =
        std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count() -
        ms_between(child.started(), Clock::now());
    std::optional<MemorySampler> sampler;
    if (launch.sample_memory) sampler.emplace(program_processes, 20ms);
    if (launch.follow_rounds) sampler.emplace(program_processes, 10ms);
    std::optional<MainLoopProbe> probe;
    if (launch.follow_rounds) probe.emplace(m_display, child.pid(), 5ms);

    const bool answered = iterate_until(
        [&] {
          if (auto report = m_server.take_report()) outcome.report = std::move(report);
          return outcome.report.has_value() || interrupted.load() || child.exited();
        },
        launch.timeout);
    if (!outcome.report) {
      outcome.failure = interrupted.load() ? "interrupted"
                        : answered         ? "the program ended before reporting"
                                           : "no report within " + std::to_string(launch.timeout.count() / 1000) + " s";
    } else if (outcome.report->body.value("kind", "") == "error") {
      outcome.failure = "the page failed: " + outcome.report->body.value("message", "");
      outcome.report.reset();
    }

    if (launch.sample_memory) {
      // Whatever the engine still does once the page has loaded counts too.
      if (outcome.report) iterate_until([] { return interrupted.load(); }, 1000ms);
    }
    if (sampler) {
      outcome.peak_mib = static_cast<double>(sampler->stop()) / 1024.0;
      outcome.memory = sampler->timeline();
    }
    if (probe) outcome.pings = probe->stop();
    // Measured up to the report: ending the program is not part of it.
    outcome.others = others.share();
    outcome.clean = outcome.others <= disturbed_share;
    if (!outcome.clean) ++m_disturbed;
    child.end([&desktop] { return processes_since(desktop, true); });
    const std::size_t query = launch.url.find('?');
    const std::string path = launch.url.substr(
        m_server.origin().size(), query == std::string::npos ? std::string::npos : query - m_server.origin().size());
    outcome.page_requested = m_server.first_request(path);
  }
  if (launch.timing_log) outcome.timing_log = read_text(home / "timing.log");
  if (!outcome.failure.empty()) outcome.failure += "\n" + last_lines(read_text(home / "output.log"), 15);
  std::error_code ignored;
  fs::remove_all(home, ignored);
  return outcome;
}

void Bench::note_failure(const char* what, Side side, const Outcome& outcome) {
  std::fprintf(stderr, "window_bench: %s, %s: %s\n", what, side_name(side), outcome.failure.c_str());
}

void Bench::alternate(int wanted, int most, const std::function<bool(Side)>& body) {
  int clean[2] = {0, 0};
  for (int pair = 0; pair < most && !interrupted.load(); ++pair) {
    if (pair >= wanted && ((clean[0] >= wanted && clean[1] >= wanted) || Clock::now() > m_retry_deadline)) return;
    // The first of each pair changes every time, so that a drift of the
    // machine falls on both alike.
    const Side first = pair % 2 == 0 ? Side::program : Side::bare;
    for (const Side side : {first, first == Side::program ? Side::bare : Side::program}) {
      if (interrupted.load()) return;
      if (body(side)) ++clean[static_cast<int>(side)];
    }
  }
}

std::string disturbance(const Outcome& outcome) {
  return outcome.clean ? "" : "  (disturbed: others used " + format("%.0f", outcome.others * 100) + " %)";
}

void Bench::measure_startup(Results& results) {
  const std::string url = m_server.origin() + "/start.html";
  // One unmeasured pair first: the first start after a build pays for
  // reading the libraries from disk.
  alternate(1, 1, [&](Side side) { return launch({.side = side, .url = url, .timeout = 30s}).clean; });
  alternate(m_settings.startup_runs, m_settings.startup_runs * 5 / 2, [&](Side side) {
    const Outcome outcome = launch({.side = side, .url = url, .timeout = 30s});
    if (!outcome.report) {
      note_failure("start-up", side, outcome);
      return false;
    }
    const double ms = ms_between(outcome.started, outcome.report->received);
    results.startup_ms[side].push_back({ms, outcome.number, outcome.clean});
    if (outcome.page_requested) {
      results.requested_ms[side].push_back(
          {ms_between(outcome.started, *outcome.page_requested), outcome.number, outcome.clean});
    }
    std::fprintf(stderr, "  start-up %-7s %6.0f ms%s\n", side_name(side), ms, disturbance(outcome).c_str());
    return outcome.clean;
  });
  // Where the program's time goes, in runs of its own: the timing library
  // is not in the runs above.
  for (int run = 0; run < m_settings.startup_breakdown_runs && !interrupted.load(); ++run) {
    const Outcome outcome = launch({.side = Side::program, .url = url, .timing_log = true, .timeout = 30s});
    if (!outcome.report) {
      note_failure("start-up steps", Side::program, outcome);
      continue;
    }
    const auto events = parse_timing_log(outcome.timing_log);
    const auto first = [&](const char* name, std::string_view head) {
      const auto found = std::find_if(events.begin(), events.end(), [&](const TimingEvent& event) {
        return event.name == name && event.head.starts_with(head);
      });
      return found == events.end() ? std::nan("") : found->start_ms - outcome.started_wall_ms;
    };
    const auto keep = [&](Samples& samples, double ms) {
      if (!std::isnan(ms)) samples.program.push_back({ms, outcome.number, outcome.clean});
    };
    keep(results.loader_requested_ms, first("scheme_request", ""));
    if (outcome.page_requested) keep(results.breakdown_requested_ms, ms_between(outcome.started, *outcome.page_requested));
    keep(results.breakdown_loaded_ms, ms_between(outcome.started, outcome.report->received));
  }
  // Memory apart: sampling /proc costs processor time the start-up
  // times should not carry.
  alternate(m_settings.memory_runs, m_settings.memory_runs * 2, [&](Side side) {
    const Outcome outcome = launch({.side = side, .url = url, .sample_memory = true, .timeout = 30s});
    if (!outcome.report) {
      note_failure("memory", side, outcome);
      return false;
    }
    // Memory hardly depends on others' work: every launch counts.
    results.peak_mib[side].push_back({outcome.peak_mib, outcome.number, true});
    std::fprintf(stderr, "  memory   %-7s %6.0f MiB\n", side_name(side), outcome.peak_mib);
    return true;
  });
}

void Bench::measure_calls(Results& results) {
  alternate(m_settings.call_launches, m_settings.call_launches * 2, [&](Side side) {
    const std::string url = m_server.origin() + "/calls.html?mode=" + (side == Side::program ? "ours" : "bare") +
                            "&path=" + url_encode(m_work.string()) +
                            "&count=" + std::to_string(m_settings.call_count) +
                            "&rounds=" + std::to_string(m_settings.call_rounds) +
                            "&warm=" + std::to_string(m_settings.call_warm);
    const Outcome outcome = launch({.side = side, .url = url, .handler = true, .timeout = 120s});
    if (!outcome.report) {
      note_failure("small calls", side, outcome);
      return false;
    }
    std::string line;
    for (const auto& time : outcome.report->body["times"]) {
      results.calls_ms[side].push_back({time.get<double>(), outcome.number, outcome.clean});
      line += " " + format("%.0f", time.get<double>());
    }
    results.call_send_us[side].push_back(
        {outcome.report->body.value("sendMs", 0.0) * 1000 / m_settings.call_count, outcome.number, outcome.clean});
    std::fprintf(stderr, "  calls    %-7s %s ms%s\n", side_name(side), line.c_str(), disturbance(outcome).c_str());
    return outcome.clean;
  });

  // The native half, in launches of their own with the timing library: from
  // the handler reading the message to the reply handed to WebKit.
  alternate(1, 1, [&](Side side) {
    const std::string url = m_server.origin() + "/calls.html?mode=" + (side == Side::program ? "ours" : "bare") +
                            "&path=" + url_encode(m_work.string()) +
                            "&count=" + std::to_string(m_settings.call_count) +
                            "&rounds=1&warm=" + std::to_string(m_settings.call_warm);
    const Outcome outcome = launch({.side = side, .url = url, .handler = true, .timing_log = true, .timeout = 120s});
    if (!outcome.report) {
      note_failure("small calls, native half", side, outcome);
      return false;
    }
    const auto events = parse_timing_log(outcome.timing_log);
    std::vector<double> handler_us;
    for (auto at = events.begin(); at != events.end(); ++at) {
      const bool request = at->name == "to_string" &&
                           (side == Side::program ? at->head.find("[\"dir_") != std::string::npos : at->head == "x");
      if (!request) continue;
      const auto reply = std::find_if(at, events.end(), [](const TimingEvent& event) { return event.name == "return_value"; });
      if (reply != events.end()) handler_us.push_back((reply->end_ms - at->start_ms) * 1000);
    }
    if (!handler_us.empty()) results.call_handler_us[side].push_back({median(handler_us), outcome.number, outcome.clean});
    return outcome.clean;
  });
}

void Bench::measure_transfer(Transfer transfer, TransferResults& results) {
  const bool list = transfer == Transfer::list;
  const auto body = [&](Side side) {
    const std::string mode = side == Side::program ? "ours" : "bare";
    std::string url = m_server.origin() + "/" + transfer_name(transfer) + ".html?mode=" + mode +
                      "&rounds=" + std::to_string(list ? m_settings.list_rounds : m_settings.transfer_rounds) +
                      "&warm=" + std::to_string(m_settings.transfer_warm);
    switch (transfer) {
      case Transfer::read:
        url += "&path=" + url_encode(m_table_file.string()) + "&length=" + std::to_string(m_table_units);
        break;
      case Transfer::write:
        url += "&path=" + url_encode(m_written_file.string()) + "&size=" + std::to_string(m_settings.file_size);
        break;
      case Transfer::list:
        url += "&path=" + url_encode(m_list_folder.string()) + "&count=" + std::to_string(m_settings.list_count);
        break;
    }
    const Outcome outcome = launch({.side = side,
                                    .url = url,
                                    .handler = true,
                                    .reply_file = transfer == Transfer::read ? m_table_file : fs::path(),
                                    .write_file = transfer == Transfer::write ? m_written_file : fs::path(),
                                    .timing_log = true,
                                    .follow_rounds = true,
                                    .timeout = 300s});
    if (!outcome.report) {
      note_failure(transfer_name(transfer), side, outcome);
      return false;
    }
    const auto events = parse_timing_log(outcome.timing_log);
    std::string line;
    for (const auto& item : outcome.report->body["rounds"]) {
      const Round round{item.value("ms", 0.0), item.value("start", 0.0), item.value("end", 0.0)};
      const auto keep = [&](Samples& samples, double value) {
        if (!std::isnan(value)) samples[side].push_back({value, outcome.number, outcome.clean});
      };
      keep(results.ms, round.ms);
      keep(results.extra_mib, extra_memory_mib(outcome.memory, round));
      keep(results.stall_ms, longest_stall_ms(outcome.pings, round));
      for (const auto& [label, value] : steps_of(transfer, side == Side::program, round, events)) {
        if (std::find(results.step_labels.begin(), results.step_labels.end(), label) == results.step_labels.end()) {
          results.step_labels.push_back(label);
        }
        keep(results.steps[label], value);
      }
      line += " " + format("%.0f", round.ms) + " (stall " + format("%.0f", longest_stall_ms(outcome.pings, round)) +
              ", +" + format("%.0f", extra_memory_mib(outcome.memory, round)) + " MiB)";
    }
    std::fprintf(stderr, "  %-8s %-7s %s ms%s\n", transfer_name(transfer), side_name(side), line.c_str(),
                 disturbance(outcome).c_str());
    return outcome.clean;
  };
  if (list) {
    // The bare window has no listing: the program alone, for its stalls.
    for (int launch = 0, clean = 0; launch < m_settings.list_launches * 2 && clean < m_settings.list_launches &&
                                    !interrupted.load();
         ++launch) {
      if (body(Side::program)) ++clean;
    }
    return;
  }
  alternate(m_settings.transfer_launches, m_settings.transfer_launches * 2, body);
}

void Bench::run() {
  Results results;
  const std::string load_before = load_average();
  const auto wanted = [this](const char* name) {
    return !interrupted.load() && (m_settings.only.empty() || m_settings.only == name);
  };
  if (wanted("startup")) {
    std::fprintf(stderr, "window_bench: start-up and memory...\n");
    measure_startup(results);
  }
  if (wanted("calls")) {
    std::fprintf(stderr, "window_bench: small calls...\n");
    measure_calls(results);
  }
  if (wanted("read")) {
    std::fprintf(stderr, "window_bench: large read...\n");
    measure_transfer(Transfer::read, results.read);
  }
  if (wanted("write")) {
    std::fprintf(stderr, "window_bench: large write...\n");
    measure_transfer(Transfer::write, results.write);
  }
  if (wanted("list")) {
    std::fprintf(stderr, "window_bench: large listing...\n");
    measure_transfer(Transfer::list, results.list);
  }
  print(results, load_before);
}

// How many launches an estimate needs before disturbed ones are left out.
constexpr int enough_launches = 3;
// Calls and transfers give several samples a launch: two launches will do.
constexpr int few = 2;

// One row of the table: a figure for each side (the bare one may be
// missing), the ratio or value judged, and the target.
struct Row {
  std::string label;
  std::string program;
  std::string bare;
  double judged = std::nan("");  // the ratio, or the program's own figure
  std::string judged_text;       // how `judged` is shown
  std::string target;            // "<= 1.00x", ">= 1.5x", "<= 50 ms"
  bool met = false;
};

void print_rows(const std::vector<Row>& rows) {
  std::printf("  %-62s %-32s %-32s %-9s %s\n", "measure", "program: median [min - max] n", "bare", "judged",
              "target");
  for (const Row& row : rows) {
    if (std::isnan(row.judged)) continue;  // not measured this time (--only)
    std::printf("  %-62s %-32s %-32s %-9s %-9s %s\n", row.label.c_str(), row.program.c_str(), row.bare.c_str(),
                row.judged_text.c_str(), row.target.c_str(), row.met ? "ok" : "MISSED");
  }
  // One line per row for bench/run-benchmarks.sh to gather.
  for (const Row& row : rows) {
    if (std::isnan(row.judged)) continue;
    std::printf("SUMMARY|%s|%s|%s|%s|%s\n", row.label.c_str(), row.judged_text.c_str(), row.target.c_str(),
                row.met ? "ok" : "MISSED",
                ("program " + row.program + (row.bare.empty() ? "" : "; bare " + row.bare)).c_str());
  }
}

void Bench::print(const Results& r, const std::string& load_before) const {
  const double payload_mib = static_cast<double>(m_settings.file_size) / (1024.0 * 1024.0);
  const double megabytes = static_cast<double>(m_settings.file_size) / 1e6;
  const double count = m_settings.call_count;
  const auto values = [](const Samples& samples, Side side, int enough) { return usable(samples[side], enough); };
  const auto med = [&](const Samples& samples, Side side, int enough = enough_launches) {
    return median(values(samples, side, enough));
  };
  const auto scaled = [](std::vector<double> list, const std::function<double(double)>& f) {
    for (double& value : list) value = f(value);
    return list;
  };
  const auto spread = [](const std::vector<double>& list, const char* pattern, const char* unit) {
    return list.empty() ? std::string() : summary(list, pattern) + unit;
  };

  std::vector<Row> rows;
  const auto ratio_row = [&](const char* label, const Samples& samples, int enough, const char* pattern,
                             const char* unit, const std::function<double(double)>& shown, bool higher_is_better,
                             double target) {
    const auto ours = scaled(values(samples, Side::program, enough), shown);
    const auto bare = scaled(values(samples, Side::bare, enough), shown);
    const double ratio = median(ours) / median(bare);
    rows.push_back({label, spread(ours, pattern, unit), spread(bare, pattern, unit), ratio, format("%.2fx", ratio),
                    (higher_is_better ? ">= " : "<= ") + format("%.2fx", target),
                    higher_is_better ? ratio >= target : ratio <= target});
  };
  const auto own_row = [&](const std::string& label, const Samples& samples, const char* pattern, const char* unit,
                           const std::function<double(double)>& shown, const char* judged_pattern, double target,
                           const char* target_text) {
    const auto ours = scaled(values(samples, Side::program, few), shown);
    const auto bare = scaled(values(samples, Side::bare, few), shown);
    const double figure = median(ours);
    rows.push_back({label, spread(ours, pattern, unit), spread(bare, pattern, unit), figure,
                    format(judged_pattern, figure), target_text, figure <= target});
  };
  const auto same = [](double value) { return value; };

  ratio_row("start-up to the remote page's load event, vs bare window", r.startup_ms, enough_launches, "%.0f",
            " ms", same, false, 1.00);
  ratio_row("peak memory of the process tree after load, vs bare window", r.peak_mib, enough_launches, "%.0f",
            " MiB", same, false, 1.03);
  ratio_row("small call round trip (dir_exists), vs bare reply path", r.calls_ms, few, "%.1f", " us",
            [count](double ms) { return ms * 1000 / count; }, false, 1.15);
  const auto speed = [megabytes](double ms) { return megabytes / (ms / 1000); };
  ratio_row("64 MiB read_text_file, speed vs bare reply path", r.read.ms, few, "%.0f", " MB/s", speed, true, 1.5);
  ratio_row("64 MiB write_text_file, speed vs bare message path", r.write.ms, few, "%.0f", " MB/s", speed, true, 1.5);
  const auto per_payload = [payload_mib](double mib) { return mib / payload_mib; };
  own_row("peak extra memory during a 64 MiB read, / payload", r.read.extra_mib, "%.1f", "x", per_payload, "%.1fx", 4,
          "<= 4x");
  own_row("peak extra memory during a 64 MiB write, / payload", r.write.extra_mib, "%.1f", "x", per_payload, "%.1fx",
          4, "<= 4x");
  own_row("longest main-loop stall during a 64 MiB read", r.read.stall_ms, "%.0f", " ms", same, "%.0f ms", 50,
          "<= 50 ms");
  own_row("longest main-loop stall during a 64 MiB write", r.write.stall_ms, "%.0f", " ms", same, "%.0f ms", 50,
          "<= 50 ms");
  own_row("longest main-loop stall during a " + std::to_string(m_settings.list_count) + "-file list_dir", r.list.stall_ms,
          "%.0f", " ms", same, "%.0f ms", 50, "<= 50 ms");

  std::printf("window benchmarks: %s against %s\n", m_settings.program.c_str(), BARE_WEBVIEW);
  std::printf("  calls come from the program's trusted server origin (%s); medians, with [min - max] and the\n"
              "  number of samples; the bare column is what the engine alone does\n",
              m_server.origin().c_str());
  std::printf("  load average before %s, after %s\n", load_before.c_str(), load_average().c_str());
  std::printf("  %d of %d launches disturbed (others used > %.0f %% of the processors); figures leave them out\n"
              "  where enough undisturbed launches remain\n\n",
              m_disturbed, m_launches, disturbed_share * 100);
  print_rows(rows);

  std::printf("\n  details (medians)\n");
  if (!r.startup_ms.program.empty()) {
    std::printf("    exec -> server page requested: program %s ms, bare %s ms\n",
                format("%.0f", med(r.requested_ms, Side::program)).c_str(),
                format("%.0f", med(r.requested_ms, Side::bare)).c_str());
  }
  if (!r.breakdown_loaded_ms.program.empty()) {
    const auto at = [&](const Samples& samples) { return format("%.0f", med(samples, Side::program, 1)); };
    std::printf("    program start-up, ms from exec (%zu runs with the timing library): loader page asked from the\n"
                "      embedded scheme %s, server page requested %s, its load event reported %s\n",
                r.breakdown_loaded_ms.program.size(), at(r.loader_requested_ms).c_str(),
                at(r.breakdown_requested_ms).c_str(), at(r.breakdown_loaded_ms).c_str());
  }
  if (!r.calls_ms.program.empty()) {
    std::printf("    one small call, us: page sending it  program %s  bare %s;  native handler, message to\n"
                "      reply handed over (one launch with the timing library)  program %s  bare %s\n",
                format("%.1f", med(r.call_send_us, Side::program, few)).c_str(),
                format("%.1f", med(r.call_send_us, Side::bare, few)).c_str(),
                format("%.1f", med(r.call_handler_us, Side::program, 1)).c_str(),
                format("%.1f", med(r.call_handler_us, Side::bare, 1)).c_str());
  }
  for (const auto& [name, transfer] : {std::pair{"64 MiB read", &r.read}, std::pair{"64 MiB write", &r.write},
                                       std::pair{"listing", &r.list}}) {
    if (transfer->step_labels.empty()) continue;
    std::printf("\n    %s, where the time goes (ms)\n", name);
    std::printf("      %-58s %8s %8s\n", "", "program", "bare");
    for (const std::string& label : transfer->step_labels) {
      const Samples& steps = transfer->steps.at(label);
      std::printf("      %-58s %8s %8s\n", label.c_str(), format("%.0f", med(steps, Side::program, few)).c_str(),
                  format("%.0f", med(steps, Side::bare, few)).c_str());
    }
  }
  std::fflush(stdout);
}

}  // namespace
}  // namespace brindlex::bench::window

int main(int argc, char** argv) {
  using namespace brindlex::bench::window;
  Settings settings;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--quick") {
      settings.startup_runs = 3;
      settings.startup_breakdown_runs = 1;
      settings.memory_runs = 2;
      settings.call_launches = 1;
      settings.call_rounds = 3;
      settings.transfer_launches = 1;
      settings.transfer_rounds = 2;
      settings.list_launches = 1;
    } else if (option == "--only" && i + 1 < argc) {
      settings.only = argv[++i];
    } else if (option == "--program" && i + 1 < argc) {
      settings.program = std::filesystem::absolute(argv[++i]).string();
    } else {
      std::fprintf(stderr, "usage: window_bench [--quick] [--only startup|calls|read|write|list] [--program PATH]\n");
      return 2;
    }
  }
  // WebKit's helper processes outlive the program for a moment when it is
  // ended; as the subreaper we find and end them too.
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  // Ahead of ordinary work (builds, tests) where allowed, so that sharing
  // the machine disturbs the times less; both programs inherit it alike.
  // Without the privilege the call fails and nothing changes.
  ::setpriority(PRIO_PROCESS, 0, -10);
  ::signal(SIGPIPE, SIG_IGN);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    g_unix_signal_add(signal_number, [](gpointer) -> gboolean {
      interrupted.store(true);
      return G_SOURCE_CONTINUE;
    }, nullptr);
  }
  try {
    Bench bench(settings);
    bench.run();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "window_bench: %s\n", error.what());
  }
  // Reports, does not judge.
  return 0;
}
