#pragma once
// A window test on a desktop: a window manager that gives dialogs the
// focus, handles Alt+F4 and sends close requests; a watch on the top-level
// windows; and keyboard and pointer input on the test's screen.

#include <memory>

#include "harness/x_input.hpp"
#include "integration_test.hpp"

namespace brindlex::integration {

class DesktopWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    window_manager = start_window_manager();
    ASSERT_FALSE(HasFailure());
    watch = std::make_unique<TopLevelWatch>(x->display());
    input = XInput(x->display());
  }

  void TearDown() override {
    watch.reset();  // before its X server goes
    WindowTest::TearDown();
    window_manager.reset();
  }

  std::unique_ptr<Process> window_manager;
  std::unique_ptr<TopLevelWatch> watch;
  XInput input{""};  // on the test's screen once it exists
};

}  // namespace brindlex::integration
