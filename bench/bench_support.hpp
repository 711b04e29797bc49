#pragma once
// What both benchmark programs share: a scratch folder that lives for the
// whole run, and a reporter that keeps each benchmark's median so that the
// program can print how far our code is from its floor.

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

namespace brindlex::bench {

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "brindlex-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }

  const std::filesystem::path& path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

// Prints as usual and remembers the median real time of every benchmark,
// and its coefficient of variation over the repetitions.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal, so that a saved log stays plain text.
  MedianReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Aggregate || run.error_occurred) continue;
      if (run.aggregate_name == "median") m_medians[run.run_name.function_name] = run.GetAdjustedRealTime();
      if (run.aggregate_name == "cv") m_cvs[run.run_name.function_name] = run.real_accumulated_time;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Median time of `name`, or a negative value when it did not run.
  double median(const std::string& name) const {
    const auto found = m_medians.find(name);
    return found == m_medians.end() ? -1.0 : found->second;
  }
  // Its coefficient of variation (0.03 for 3 %), or a negative value.
  double cv(const std::string& name) const {
    const auto found = m_cvs.find(name);
    return found == m_cvs.end() ? -1.0 : found->second;
  }

 private:
  std::map<std::string, double> m_medians;
  std::map<std::string, double> m_cvs;
};

struct Comparison {
  std::string ours;   // benchmark function name of our code
  std::string floor;  // benchmark function name of the bare system calls
  std::string label;  // "read_text_file / read()"
  double target;      // highest acceptable ratio; 0 for a ratio shown for information
};

// Runs the registered benchmarks, with repetitions of the two sides
// interleaved so that a drift of the machine hits both alike, then prints
// one ratio line per comparison. Returns the process status.
inline int run_and_compare(int argc, char** argv, const std::vector<Comparison>& comparisons) {
  // Given first, so that the same flag on the command line wins.
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  const int given = argc > 0 ? argc : 1;
  const auto args = std::make_unique<char*[]>(static_cast<std::size_t>(given) + 2);
  args[0] = argc > 0 ? argv[0] : interleave.data();
  args[1] = interleave.data();
  for (int i = 1; i < argc; ++i) args[static_cast<std::size_t>(i) + 1] = argv[i];
  int count = given + 1;
  benchmark::Initialize(&count, args.get());
  if (benchmark::ReportUnrecognizedArguments(count, args.get())) return 1;

  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf("\n");
  for (const Comparison& c : comparisons) {
    const double ours = reporter.median(c.ours);
    const double floor = reporter.median(c.floor);
    if (ours <= 0 || floor <= 0) {
      std::printf("%s: not measured\n", c.label.c_str());
      continue;
    }
    const double ratio = ours / floor;
    // Medians over the repetitions, each with its coefficient of variation.
    char spread[160];
    std::snprintf(spread, sizeof spread, "ours %.1f ms (cv %.1f %%), floor %.1f ms (cv %.1f %%)", ours,
                  reporter.cv(c.ours) * 100, floor, reporter.cv(c.floor) * 100);
    if (c.target > 0) {
      std::printf("%s: %.2fx (target <= %.1fx)%s; %s\n", c.label.c_str(), ratio, c.target,
                  ratio <= c.target ? "" : "  MISSED", spread);
      // One line for bench/run-benchmarks.sh to gather.
      std::printf("SUMMARY|%s|%.2fx|<= %.1fx|%s|%s\n", c.label.c_str(), ratio, c.target,
                  ratio <= c.target ? "ok" : "MISSED", spread);
    } else {
      std::printf("%s: %.2fx; %s\n", c.label.c_str(), ratio, spread);
    }
  }
  std::fflush(stdout);
  return 0;
}

}  // namespace brindlex::bench
