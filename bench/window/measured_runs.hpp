#pragma once
// The measures themselves: which launches each makes, with which page and
// files, and what it keeps of their reports.

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_desktop.hpp"
#include "launches.hpp"
#include "results.hpp"
#include "round_timing.hpp"
#include "settings.hpp"

namespace brindlex::bench::window {

class MeasuredRuns {
 public:
  // Writes the files the transfers work on into the desktop's folder.
  MeasuredRuns(const Settings& settings, BenchDesktop& desktop, Launcher& launcher,
               const std::atomic<bool>& interrupted);

  // Every measure the settings ask for, in order, until interrupted.
  Results run();

 private:
  void measure_startup(Results& results);
  void measure_startup_steps(const std::string& url, Results& results);
  void measure_chromium_startup(const std::string& url, Results& results);
  void measure_distant_startup(Results& results);
  void measure_heavy(Results& results);
  // Whether Debian's Chromium is there to compare with; says so when not.
  bool chromium_present() const;
  // Chromium in --app mode on `url`, with its profile under `home`.
  std::vector<std::string> chromium_command(const std::string& url, const std::filesystem::path& home) const;
  void measure_calls(Results& results);
  void measure_transfer(Transfer transfer, TransferResults& results);

  const Settings& m_settings;
  BenchDesktop& m_desktop;
  Launcher& m_launcher;
  const std::atomic<bool>& m_interrupted;
  std::filesystem::path m_table_file;
  std::size_t m_table_units = 0;
  std::filesystem::path m_written_file;
  std::filesystem::path m_list_folder;
};

}  // namespace brindlex::bench::window
