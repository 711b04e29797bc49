/*
 * Checks the French texts shown for a download: a size in octets, a progress line, and the closing
 * message for success or failure. The functions are called with plain values and their results
 * compared whole, so a lost non-breaking space (U+00A0) or accent fails a test.
 */
#include "shell/download_texts.hpp"

#include <gtest/gtest.h>

#include <cerrno>

namespace brindlex {
namespace {

TEST(ByteSizeText, InTheUnitsOfAFrenchDesktop) {
  struct Case {
    std::uint64_t bytes;
    const char* expected;
  };
  // Units step by 1024 and zero takes the singular. 1536 / 1024 gives 1,5 with a decimal comma; 3
  // 400 000 000 divided by 1024 three times is about 3.17, shown as 3,2.
  for (const auto& c : {Case{0, "0\u00A0octet"}, Case{1, "1\u00A0octet"}, Case{512, "512\u00A0octets"},
                        Case{1024, "1\u00A0Ko"}, Case{1536, "1,5\u00A0Ko"}, Case{5 * 1024 * 1024, "5\u00A0Mo"},
                        Case{3'400'000'000ULL, "3,2\u00A0Go"}}) {
    EXPECT_EQ(byte_size_text(c.bytes), c.expected) << c.bytes;
  }
}

TEST(DownloadProgressText, PercentOrBytesReceived) {
  // The percentage is cut, not rounded: 0.426 gives 42, where rounding would give 43.
  EXPECT_EQ(download_progress_text("rapport.csv", 0.426, 1000), "rapport.csv — 42\u00A0%");
  EXPECT_EQ(download_progress_text("rapport.csv", 1.0, 1000), "rapport.csv — 100\u00A0%");
  // A fraction above 1 is held at 100.
  EXPECT_EQ(download_progress_text("rapport.csv", 1.7, 1000), "rapport.csv — 100\u00A0%");
  EXPECT_EQ(download_progress_text("flux.bin", std::nullopt, 2 * 1024 * 1024), "flux.bin — 2\u00A0Mo reçus");
}

TEST(DownloadEndTexts, SayWhatBecameOfTheFile) {
  EXPECT_EQ(download_done_text("rapport.csv"), "Téléchargement terminé : « rapport.csv »");
  EXPECT_EQ(download_failed_text("rapport.csv", DownloadProblem::network),
            "Échec du téléchargement de « rapport.csv » : la connexion a été interrompue. Aucun fichier n'a été "
            "modifié.");
  EXPECT_EQ(download_failed_text("r.csv", DownloadProblem::destination),
            "Échec du téléchargement de « r.csv » : le fichier n'a pas pu être écrit. Aucun fichier n'a été modifié.");
  EXPECT_EQ(download_failed_text("r.csv", DownloadProblem::other),
            "Échec du téléchargement de « r.csv » : une erreur est survenue. Aucun fichier n'a été modifié.");
  EXPECT_EQ(download_not_saved_text("r.csv", EACCES),
            "Échec du téléchargement de « r.csv » : accès refusé. Aucun fichier n'a été modifié.");
  EXPECT_EQ(download_not_saved_text("r.csv", ENOSPC),
            "Échec du téléchargement de « r.csv » : plus de place sur le disque. Aucun fichier n'a été modifié.");
}

}  // namespace
}  // namespace brindlex
