// read_text_file of a 64 MiB UTF-8 file against its floor: open, fstat and
// one read into a fresh buffer of the file's size, with no UTF-8 check.
// Our buffer asks for huge pages, so a second floor does the same: that
// ratio, shown for information, is what the UTF-8 check itself costs.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "bench_support.hpp"
#include "commands/text_files.hpp"

namespace {

constexpr std::size_t file_size = 64u << 20;

std::string g_path;

// Mostly ASCII prose with accented letters, a dash, a symbol and a
// character outside the basic plane, so every UTF-8 sequence length occurs.
void write_fixture(const std::string& path) {
  const std::string line = "Ligne de texte ordinaire : caf\xC3\xA9 cr\xC3\xA8me, na\xC3\xAFve \xE2\x80\x94 "
                           "\xE2\x98\x95 \xF0\x9D\x84\x9E et la suite de la phrase en ASCII.\n";
  std::string content;
  content.reserve(file_size);
  while (content.size() + line.size() <= file_size) content += line;
  content.append(file_size - content.size(), 'x');
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out) throw std::runtime_error("cannot write the fixture");
}

void BM_read_text_file(benchmark::State& state) {
  for (auto _ : state) {
    auto result = brindlex::read_text_file(g_path);
    if (!result) {
      state.SkipWithError(result.error().c_str());
      break;
    }
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(file_size));
}

void plain_read(benchmark::State& state, bool huge_pages) {
  for (auto _ : state) {
    const int fd = ::open(g_path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) {
      if (fd >= 0) ::close(fd);
      state.SkipWithError("open or fstat failed");
      break;
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    char* buffer = static_cast<char*>(std::malloc(size));
    if (huge_pages) {
      const auto start = reinterpret_cast<std::uintptr_t>(buffer);
      const std::uintptr_t begin = (start + 4095) & ~std::uintptr_t{4095};
      const std::uintptr_t end = (start + size) & ~std::uintptr_t{4095};
      if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
    std::size_t filled = 0;
    while (filled < size) {
      const ssize_t got = ::read(fd, buffer + filled, size - filled);
      if (got <= 0) break;
      filled += static_cast<std::size_t>(got);
    }
    ::close(fd);
    benchmark::DoNotOptimize(buffer);
    benchmark::ClobberMemory();
    std::free(buffer);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(file_size));
}

void BM_plain_read(benchmark::State& state) { plain_read(state, false); }
void BM_plain_read_huge_pages(benchmark::State& state) { plain_read(state, true); }

constexpr int repetitions = 15;

BENCHMARK(BM_read_text_file)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(repetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_plain_read)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(repetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_plain_read_huge_pages)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(repetitions)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  const brindlex::bench::ScratchFolder scratch;
  g_path = (scratch.path() / "texte.txt").string();
  try {
    write_fixture(g_path);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return brindlex::bench::run_and_compare(
      argc, argv,
      {{"BM_read_text_file", "BM_plain_read", "read_text_file of 64 MiB incl. UTF-8 check, vs read()", 1.2},
       {"BM_read_text_file", "BM_plain_read_huge_pages", "read_text_file / read() into huge pages (UTF-8 check)",
        0}});
}
