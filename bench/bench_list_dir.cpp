// list_dir of a folder of 100,000 regular files against its floor:
// opendir/readdir, a stat of every entry with links followed, and a
// bytewise sort of the names.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_support.hpp"
#include "commands/folders.hpp"

namespace {

constexpr int file_count = 100'000;
constexpr std::string_view suffix = ".md";

std::string g_folder;

// Created in a shuffled order so that neither the folder nor the names
// arrive sorted; one name in ten carries non-ASCII letters.
void write_fixture(const std::string& folder) {
  // The fixed seed gives the same creation order on every run with a given standard library. Each
  // number from 0 to 99,999 is used once, so the names are distinct: 20 gives "résumé-20.md" and
  // 21 gives "note-21.md".
  std::vector<int> order(file_count);
  std::iota(order.begin(), order.end(), 0);
  std::shuffle(order.begin(), order.end(), std::mt19937(42));
  for (const int i : order) {
    std::string name = (i % 10 == 0 ? "r\xC3\xA9sum\xC3\xA9-" : "note-") + std::to_string(i) + std::string(suffix);
    const int fd = ::open((folder + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("cannot create the fixture");
    ::close(fd);
  }
}

void BM_list_dir(benchmark::State& state) {
  std::size_t listed = 0;
  for (auto _ : state) {
    auto names = brindlex::list_files_with_suffix(g_folder, suffix);
    if (!names) {
      // SkipWithError records the failure but does not leave the loop, hence the break.
      state.SkipWithError(names.error().c_str());
      break;
    }
    listed = names->size();
    benchmark::DoNotOptimize(names);
  }
  state.counters["files"] = static_cast<double>(listed);
}

void BM_plain_readdir(benchmark::State& state) {
  std::size_t listed = 0;
  for (auto _ : state) {
    DIR* dir = ::opendir(g_folder.c_str());
    if (dir == nullptr) {
      state.SkipWithError("opendir failed");
      break;
    }
    // Built anew in each iteration, so the cost of growing the vector counts towards the floor.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
      const std::string_view name = entry->d_name;
      if (name == "." || name == ".." || !name.ends_with(suffix)) continue;
      struct stat info {};
      // Looking the name up from the open folder avoids building a full path per entry. An entry
      // whose stat fails, such as a dangling link, is left out and the listing goes on.
      if (::fstatat(::dirfd(dir), entry->d_name, &info, 0) != 0 || !S_ISREG(info.st_mode)) continue;
      names.emplace_back(name);
    }
    ::closedir(dir);
    // Bytes compare as unsigned values: "note-11.md" comes before "note-2.md", and every "note-"
    // name before those starting with "r".
    std::sort(names.begin(), names.end());
    listed = names.size();
    benchmark::DoNotOptimize(names);
  }
  state.counters["files"] = static_cast<double>(listed);
}

constexpr int repetitions = 11;

// The unit must stay milliseconds, because run_and_compare prints the medians as "ms". It finds
// them by function name, so the strings in main must match the names registered here.
BENCHMARK(BM_list_dir)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(repetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_plain_readdir)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(repetitions)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  const brindlex::bench::ScratchFolder scratch;
  g_folder = scratch.path().string();
  try {
    write_fixture(g_folder);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return brindlex::bench::run_and_compare(
      argc, argv, {{"BM_list_dir", "BM_plain_readdir", "list_dir of 100 000 files, vs readdir + stat + sort", 1.2}});
}
