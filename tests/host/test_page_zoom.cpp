// The zoom level is written once, when the steps that lead to it have
// settled, and still written when the program ends before that.
#include "host/gtk/habits/page_zoom.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "temp_dir.hpp"

namespace brindlex::host {
namespace {

using testing::TempDir;

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(PageZoom, QuickStepsAreWrittenOnceSettled) {
  const TempDir dir;
  const std::string file = dir / "data/zoom";
  PageZoom zoom(file);
  zoom.zoom_in();
  zoom.zoom_in();
  zoom.zoom_in();
  // No turn of the main loop yet: nothing written along the way.
  EXPECT_FALSE(std::filesystem::exists(file));

  const gint64 deadline = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
  while (!std::filesystem::exists(file) && g_get_monotonic_time() < deadline) {
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(10000);
  }
  EXPECT_EQ(read_text(file), "1.33\n");
}

TEST(PageZoom, LevelStillWaitingIsWrittenWhenTheProgramEnds) {
  const TempDir dir;
  const std::string file = dir / "zoom";
  {
    PageZoom zoom(file);
    zoom.zoom_out();
    zoom.zoom_out();
  }
  EXPECT_EQ(read_text(file), "0.80\n");
  {
    PageZoom zoom(file);
    zoom.zoom_in();  // a step from the level kept
  }
  EXPECT_EQ(read_text(file), "0.90\n");
}

}  // namespace
}  // namespace brindlex::host
