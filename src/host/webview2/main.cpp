// Process entry of the Windows program: calls the start-up routine, nothing else.

#include <windows.h>

#include "host/webview2/window/startup.hpp"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  return brindlex::windows::run_startup();
}
