// Test helper. Without arguments it makes the association as the program
// does and prints the answer. With arguments, as the desktop starts it
// through the entry's Exec line, it prints where it runs from and what it
// was given, so a check can see that the entry starts this very file.

#include <filesystem>
#include <iostream>
#include <string>

#include "desktop/association.hpp"

int main(int argc, char** argv) {
  if (argc > 1) {
    std::cout << "exe: " << std::filesystem::read_symlink("/proc/self/exe").string() << '\n';
    for (int i = 1; i < argc; ++i) std::cout << "arg: " << argv[i] << '\n';
    return 0;
  }
  const auto result = brindlex::associate_files();
  if (!result) {
    std::cout << "failure: " << result.error() << '\n';
    return 1;
  }
  std::cout << result->get<std::string>() << '\n';
  return 0;
}
