#pragma once
// Where the running program lies.

#include <filesystem>

namespace brindlex::windows {

// The folder of the running .exe, where the installer puts the files the
// program loads (WebView2Loader.dll).
std::filesystem::path program_folder();

}  // namespace brindlex::windows
