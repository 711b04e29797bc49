/*
 * Turns the command line into Settings: the defaults stand until an argument overwrites them, read
 * left to right. An unknown option, or --only or --program without a value, prints the usage and
 * yields nullopt.
 */
#include "settings.hpp"

#include <cstdio>
#include <filesystem>
#include <string_view>

namespace brindlex::bench::window {

std::optional<Settings> settings_from_arguments(int argc, char** argv) {
  Settings settings;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--quick") {
      settings.startup_runs = 3;
      settings.startup_breakdown_runs = 1;
      settings.distant_runs = 2;
      settings.heavy_runs = 2;
      settings.memory_runs = 2;
      settings.call_launches = 1;
      settings.call_rounds = 3;
      settings.transfer_launches = 1;
      settings.transfer_rounds = 2;
      settings.list_launches = 1;
    } else if (option == "--only" && i + 1 < argc) {
      settings.only = argv[++i];
    } else if (option == "--program" && i + 1 < argc) {
      // Made absolute because the bench starts the program in a folder made for that launch, where
      // a relative path would no longer lead to it.
      settings.program = std::filesystem::absolute(argv[++i]).string();
    } else {
      std::fprintf(stderr, "usage: window_bench [--quick] [--only startup|steps|network|heavy|calls|read|write|list] [--program PATH]\n");
      return std::nullopt;
    }
  }
  return settings;
}

}  // namespace brindlex::bench::window
