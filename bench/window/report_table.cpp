/*
 * Turns the samples of a benchmark run into the text on stdout: a table judged against fixed
 * targets, machine-readable lines, then detail sections. print_report picks the samples to use,
 * reduces them to medians and collects the judged rows in a vector, which print_rows walks twice,
 * once for the reader and once for the gathering script. A judged value of NaN marks a row as not
 * measured, and both passes skip it. The detail sections bypass the rows, printing medians
 * directly, each behind its own check for data.
 */
#include "report_table.hpp"

#include <cmath>
#include <cstdio>
#include <functional>
#include <tuple>
#include <utility>
#include <vector>

#include "machine_load.hpp"
#include "statistics.hpp"

namespace brindlex::bench::window {
namespace {

// How many launches an estimate needs before disturbed ones are left out.
constexpr int enough_launches = 3;
// Calls and transfers give several samples a launch: two launches will do.
constexpr int few = 2;

// One row of the table: a figure for each side (the bare one may be
// missing), the ratio or value judged, and the target.
struct Row {
  // Rows are filled by position with brace lists, so the order of these fields matters: the
  // neighbouring strings could be swapped without a compile error, and figures would then appear
  // under the wrong heading.
  std::string label;
  std::string program;
  // Empty when the bare side has no samples. For rows judged against Chromium it holds that
  // browser's figure instead, prefixed with "chromium " so that the column is not misread.
  std::string bare;
  double judged = std::nan("");  // the ratio, or the program's own figure
  std::string judged_text;       // how `judged` is shown
  std::string target;            // "<= 1.00x", ">= 1.5x", "<= 50 ms"
  bool met = false;
};

// Prints the rows in the order they were added. Both loops must skip the same rows, or the table
// and the gathered lines would disagree.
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
    // A row that is merely absent must not reach the gathering script as MISSED: a comparison with
    // NaN is false, so `met` is false for it too.
    if (std::isnan(row.judged)) continue;
    // The fields are split by '|', so neither labels nor targets may contain that character. The
    // last field joins both sides, and the bare part is dropped when empty, leaving for example
    // "program 812 ms [790 - 840] 5" with nothing after it.
    std::printf("SUMMARY|%s|%s|%s|%s|%s\n", row.label.c_str(), row.judged_text.c_str(), row.target.c_str(),
                row.met ? "ok" : "MISSED",
                ("program " + row.program + (row.bare.empty() ? "" : "; bare " + row.bare)).c_str());
  }
}

}  // namespace

// Builds all rows first and prints afterwards, so the heading with the load and disturbance
// figures comes before the table. The helpers below capture locals by reference and are used
// within this call.
void print_report(const Results& r, const Settings& settings, const RunContext& context) {
  // Memory is divided by binary MiB while speeds use decimal megabytes: a file of 67108864 bytes
  // is 64 MiB here but about 67.1 MB on the next line.
  const double payload_mib = static_cast<double>(settings.file_size) / (1024.0 * 1024.0);
  const double megabytes = static_cast<double>(settings.file_size) / 1e6;
  const double count = settings.call_count;
  // `enough` is handed to usable() as the number of undisturbed samples wanted. Launch measures
  // pass 3, calls and transfers 2, and figures from the timing library's runs 1.
  const auto values = [](const Samples& samples, Side side, int enough) { return usable(samples[side], enough); };
  const auto med = [&](const Samples& samples, Side side, int enough = enough_launches) {
    return median(values(samples, side, enough));
  };
  // Takes the list by value, so the conversion changes a copy and the samples in the results keep
  // their own unit for the next row.
  const auto scaled = [](std::vector<double> list, const std::function<double(double)>& f) {
    for (double& value : list) value = f(value);
    return list;
  };
  // Gives an empty string for an empty list, which print_rows relies on to leave the bare part out
  // of a SUMMARY line.
  const auto spread = [](const std::vector<double>& list, const char* pattern, const char* unit) {
    return list.empty() ? std::string() : summary(list, pattern) + unit;
  };

  std::vector<Row> rows;
  // Adds a row judged by program median over bare median. `shown` converts each sample before the
  // medians are taken, so the ratio is one of converted figures: with a speed, 500 ms against 1000
  // ms gives 2.00x rather than 0.50x, and `higher_is_better` has to be true.
  const auto ratio_row = [&](const char* label, const Samples& samples, int enough, const char* pattern,
                             const char* unit, const std::function<double(double)>& shown, bool higher_is_better,
                             double target) {
    const auto ours = scaled(values(samples, Side::program, enough), shown);
    const auto bare = scaled(values(samples, Side::bare, enough), shown);
    const double ratio = median(ours) / median(bare);
    // The unrounded ratio is compared while two decimals are shown, so 1.034 against a target of
    // 1.03 reads "1.03x" and is still MISSED.
    rows.push_back({label, spread(ours, pattern, unit), spread(bare, pattern, unit), ratio, format("%.2fx", ratio),
                    (higher_is_better ? ">= " : "<= ") + format("%.2fx", target),
                    higher_is_better ? ratio >= target : ratio <= target});
  };
  // Adds a row judged by the program's own median. The bare figure is shown for comparison but has
  // no influence on the verdict. `target` decides and `target_text` is what gets printed, so a
  // change to one needs the same change in the other.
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
            " ms", same, false, 1.03);
  // Chromium's samples are one plain list without sides, so ratio_row cannot take them and the row
  // is built by hand. It is added only when both lists have samples, which keeps median() from
  // being asked about an empty one here.
  if (const auto ours = values(r.startup_ms, Side::program, enough_launches),
      theirs = usable(r.chromium_startup_ms, enough_launches);
      !ours.empty() && !theirs.empty()) {
    const double ratio = median(ours) / median(theirs);
    rows.push_back({"start-up to the remote page's load event, vs Chromium --app (profile made)",
                    spread(ours, "%.0f", " ms"), "chromium " + spread(theirs, "%.0f", " ms"), ratio,
                    format("%.2fx", ratio), "<= 1.10x", ratio <= 1.10});
  }
  // These steps exist just for runs with the timing library, hence the lookup instead of a plain
  // access. The text must match the recorded label exactly: with a different wording the row would
  // silently disappear.
  if (const auto asked = r.startup_steps.samples.find("the server is asked for the page");
      asked != r.startup_steps.samples.end()) {
    ratio_row("start-up steps: exec -> the server is asked for the page, vs bare", asked->second, 1, "%.0f", " ms",
              same, false, 1.03);
  }
  ratio_row("40 ms round trips, first start (cold cache): load event, vs bare", r.cold.load_ms, enough_launches,
            "%.0f", " ms", same, false, 1.00);
  ratio_row("40 ms round trips, second start (warm cache): load event, vs bare", r.warm.load_ms, enough_launches,
            "%.0f", " ms", same, false, 0.95);
  ratio_row("40 ms round trips, second start: in-page load, vs bare", r.warm.in_page_ms, enough_launches, "%.0f",
            " ms", same, false, 1.05);
  ratio_row("heavy application (10 MB script), first start: interactive, vs bare", r.heavy_cold.interactive_ms,
            enough_launches, "%.0f", " ms", same, false, 1.02);
  ratio_row("heavy application, second start (warm cache): interactive, vs bare", r.heavy_warm.interactive_ms,
            enough_launches, "%.0f", " ms", same, false, 1.02);
  // The starts are held by pointer so that the tuples do not copy whole result sets. The target is
  // a number here, and both the verdict and its text derive from it.
  for (const auto& [label, start, target] :
       {std::tuple{"heavy application, first start: interactive, vs Chromium --app", &r.heavy_cold, 1.3},
        std::tuple{"heavy application, second start: interactive, vs Chromium --app", &r.heavy_warm, 1.2}}) {
    const auto ours = values(start->interactive_ms, Side::program, enough_launches);
    const auto theirs = usable(start->chromium_ms, enough_launches);
    // Leaves this start out and goes on with the next, so a missing first start does not hide the
    // second.
    if (ours.empty() || theirs.empty()) continue;
    const double ratio = median(ours) / median(theirs);
    rows.push_back({label, spread(ours, "%.0f", " ms"), "chromium " + spread(theirs, "%.0f", " ms"), ratio,
                    format("%.2fx", ratio), "<= " + format("%.2fx", target), ratio <= target});
  }
  ratio_row("peak memory of the process tree after load, vs bare window", r.peak_mib, enough_launches, "%.0f",
            " MiB", same, false, 1.03);
  // A sample is the time of a whole round, so it is divided by the calls in it: 50 ms for 200
  // calls shows as 250.0 us. Both sides are divided alike, which leaves the ratio unchanged.
  ratio_row("small call round trip (dir_exists), vs bare reply path", r.calls_ms, few, "%.1f", " us",
            [count](double ms) { return ms * 1000 / count; }, false, 1.15);
  // Converts a round's milliseconds to MB/s: 67.1 MB in 500 ms is about 134 MB/s. A shorter time
  // gives a larger figure, so the two rows below ask for at least 1.5x.
  const auto speed = [megabytes](double ms) { return megabytes / (ms / 1000); };
  ratio_row("64 MiB read_text_file, speed vs bare reply path", r.read.ms, few, "%.0f", " MB/s", speed, true, 1.5);
  ratio_row("64 MiB write_text_file, speed vs bare message path", r.write.ms, few, "%.0f", " MB/s", speed, true, 1.5);
  // Expresses memory growth as multiples of the file: 192 MiB extra for a 64 MiB file is 3.0x,
  // within the limit of 4.
  const auto per_payload = [payload_mib](double mib) { return mib / payload_mib; };
  own_row("peak extra memory during a 64 MiB read, / payload", r.read.extra_mib, "%.1f", "x", per_payload, "%.1fx", 4,
          "<= 4x");
  own_row("peak extra memory during a 64 MiB write, / payload", r.write.extra_mib, "%.1f", "x", per_payload, "%.1fx",
          4, "<= 4x");
  own_row("longest main-loop stall during a 64 MiB read", r.read.stall_ms, "%.0f", " ms", same, "%.0f ms", 50,
          "<= 50 ms");
  own_row("longest main-loop stall during a 64 MiB write", r.write.stall_ms, "%.0f", " ms", same, "%.0f ms", 50,
          "<= 50 ms");
  // Listing is measured for the program alone, so the row is judged by its own figure and the bare
  // column stays empty. The file count in the label follows the settings.
  own_row("longest main-loop stall during a " + std::to_string(settings.list_count) + "-file list_dir", r.list.stall_ms,
          "%.0f", " ms", same, "%.0f ms", 50, "<= 50 ms");

  std::printf("window benchmarks: %s against %s\n", settings.program.c_str(), BARE_WEBVIEW);
  std::printf("  calls come from the program's trusted server origin (%s); medians, with [min - max] and the\n"
              "  number of samples; the bare column is what the engine alone does\n",
              context.server_origin.c_str());
  // The second load figure is read at this moment, so the report has to be printed after the last
  // launch for "after" to be true.
  std::printf("  load average before %s, after %s\n", context.load_before.c_str(), load_average().c_str());
  std::printf("  %d of %d launches disturbed (others used > %.0f %% of the processors); figures leave them out\n"
              "  where enough undisturbed launches remain\n\n",
              context.disturbed, context.launches, disturbed_share * 100);
  print_rows(rows);

  std::printf("\n  details (medians)\n");
  if (!r.startup_ms.program.empty()) {
    std::printf("    exec -> server page requested: program %s ms, bare %s ms\n",
                format("%.0f", med(r.requested_ms, Side::program)).c_str(),
                format("%.0f", med(r.requested_ms, Side::bare)).c_str());
  }
  // Walks the label list rather than the map, which would sort the steps by name and lose the
  // order in which they were first seen.
  if (!r.startup_steps.labels.empty()) {
    std::printf("\n    start-up on loopback, where the time goes: ms from exec (runs with the timing library)\n");
    std::printf("      %-58s %8s %8s\n", "", "program", "bare");
    for (const std::string& label : r.startup_steps.labels) {
      const Samples& steps = r.startup_steps.samples.at(label);
      std::printf("      %-58s %8s %8s\n", label.c_str(), format("%.0f", med(steps, Side::program, 1)).c_str(),
                  format("%.0f", med(steps, Side::bare, 1)).c_str());
    }
  }
  for (const auto& [name, start] : {std::pair{"first start, cold cache", &r.cold},
                                    std::pair{"second start, warm cache", &r.warm}}) {
    if (start->load_ms.program.empty()) continue;
    std::printf("\n    through 40 ms round trips (plain http to a loopback relay), %s: ms from exec\n", name);
    std::printf("      %-58s %8s %8s\n", "", "program", "bare");
    // Not every row is a time from exec as the heading says: the in-page load is a duration, and
    // the rows on requests and connections are plain counts.
    for (const auto& [label, samples] :
         {std::pair{"first connection to the server opened", &start->connected_ms},
          std::pair{"navigation to the application page starts", &start->navigation_ms},
          std::pair{"its request reaches the server", &start->requested_ms},
          std::pair{"its response starts arriving", &start->response_ms},
          std::pair{"its load event", &start->load_ms},
          std::pair{"in-page load (navigation start -> load event)", &start->in_page_ms},
          std::pair{"requests for the page reaching the server", &start->page_fetches},
          std::pair{"requests for the 2 MB script reaching the server", &start->script_fetches},
          std::pair{"connections opened to the server", &start->connections}}) {
      std::printf("      %-58s %8s %8s\n", label, format("%.0f", med(*samples, Side::program)).c_str(),
                  format("%.0f", med(*samples, Side::bare)).c_str());
    }
  }
  for (const auto& [name, start] : {std::pair{"first start, cold cache", &r.heavy_cold},
                                    std::pair{"second start, warm cache", &r.heavy_warm}}) {
    if (start->steps.labels.empty()) continue;
    std::printf("\n    heavy application through 40 ms round trips, %s: ms from exec\n", name);
    std::printf("      %-58s %8s %8s %8s\n", "", "program", "bare", "chromium");
    // The windows' labels choose the rows, so a step that was recorded for Chromium alone is not
    // printed.
    for (const std::string& label : start->steps.labels) {
      const Samples& steps = start->steps.samples.at(label);
      // Chromium may lack a step the windows have, and at() would throw then; find() lets the cell
      // say "n/a". Its samples are kept under the `program` side.
      const auto chromium = start->chromium_steps.samples.find(label);
      std::printf("      %-58s %8s %8s %8s\n", label.c_str(), format("%.0f", med(steps, Side::program)).c_str(),
                  format("%.0f", med(steps, Side::bare)).c_str(),
                  chromium == start->chromium_steps.samples.end()
                      ? "n/a"
                      : format("%.0f", med(chromium->second, Side::program)).c_str());
    }
  }
  // The handler times come from a single launch, so they are asked for with a threshold of 1, the
  // sending times with 2.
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
      // Every name in step_labels needs an entry in `steps`, since at() throws std::out_of_range
      // for a missing one.
      const Samples& steps = transfer->steps.at(label);
      std::printf("      %-58s %8s %8s\n", label.c_str(), format("%.0f", med(steps, Side::program, few)).c_str(),
                  format("%.0f", med(steps, Side::bare, few)).c_str());
    }
  }
  // Output to a pipe or file is block-buffered, so without this the report could stay in the
  // buffer until the process exits.
  std::fflush(stdout);
}

}  // namespace brindlex::bench::window
