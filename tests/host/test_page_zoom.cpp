// The zoom level is written once, when the steps that lead to it have
// settled, and still written when the program ends before that.
#include "host/gtk/habits/page_zoom.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "temp_dir.hpp"
#include "watchdog.hpp"

namespace brindlex::host {
namespace {

using testing::TempDir;
using testing::Watchdog;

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

// A pipe where the level is kept would hold the start until something
// wrote to it; a file far longer than a level is not read whole.
TEST(PageZoom, KeptLevelThatIsNoShortRegularFileMeansTheDefault) {
  const TempDir dir;
  const std::string pipe = dir / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::string long_file = dir / "long";
  std::ofstream(long_file) << "1.5" << std::string(100000, ' ');

  for (const std::string& file : {pipe, long_file}) {
    SCOPED_TRACE(file);
    const Watchdog watchdog(10);
    {
      PageZoom zoom(file);
      zoom.zoom_in();  // from 100 %, not from a level read
    }
    EXPECT_EQ(read_text(file), "1.10\n");
  }
}

}  // namespace
}  // namespace brindlex::host
