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

// Prints as usual and remembers the median real time of every benchmark.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal, so that a saved log stays plain text.
  MedianReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" && !run.error_occurred) {
        m_medians[run.run_name.function_name] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Median time of `name`, or a negative value when it did not run.
  double median(const std::string& name) const {
    const auto found = m_medians.find(name);
    return found == m_medians.end() ? -1.0 : found->second;
  }

 private:
  std::map<std::string, double> m_medians;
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
    if (c.target > 0) {
      std::printf("%s: %.2fx (target <= %.1fx)%s\n", c.label.c_str(), ratio, c.target,
                  ratio <= c.target ? "" : "  MISSED");
    } else {
      std::printf("%s: %.2fx\n", c.label.c_str(), ratio);
    }
  }
  std::fflush(stdout);
  return 0;
}

}  // namespace brindlex::bench
