// Which lane a file call goes in: a file and its folder's listing share
// one, so a page that saves then lists sees its file; another folder has
// its own.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/work_queue.hpp"

namespace brindlex {
namespace {

TEST(WorkPlaces, AFileAndItsFolderShareALane) {
  struct Case {
    const char* file;
    const char* folder;
  };
  for (const Case c : {Case{"/home/moi/classeur.md", "/home/moi"}, Case{"/home/moi/classeur.md", "/home/moi/"},
                       Case{"classeur.md", "."}, Case{"docs/a.md", "docs"}, Case{"/a.md", "/"}}) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(place_of_file(c.file), place_of_folder(c.folder));
  }
  EXPECT_NE(place_of_file("/mnt/partage/a.md"), place_of_file("/home/moi/a.md"));
  EXPECT_EQ(place_of_folder(""), ".");
}

TEST(WorkPlaces, ClosingNamesTheFoldersItWaitsFor) {
  EXPECT_EQ(waiting_saves_text({}, false), "");
  EXPECT_EQ(waiting_saves_text({"/mnt/partage"}, false), "En attente du dossier « /mnt/partage »");
  EXPECT_EQ(waiting_saves_text({"/a", "/b", "/c"}, false), "En attente des dossiers « /a », « /b » et « /c »");
  EXPECT_EQ(waiting_saves_text({"/mnt/partage"}, true),
            "Non enregistré, faute de réponse du dossier « /mnt/partage »");
}

}  // namespace
}  // namespace brindlex
