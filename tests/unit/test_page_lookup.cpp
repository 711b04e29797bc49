/*
 * Looks up request paths in a small embedded page set and compares the expanded bytes with the
 * source pages read from disk. A path that matches no page gets the index, so the lookup is
 * expected to return a file for every path listed. Expansion is also tested alone, on a plain
 * entry and on corrupt bytes.
 */
#include "pages/page_lookup.hpp"

#include <gtest/gtest.h>

#include "file_bytes.hpp"

namespace brindlex {
namespace {

// The unit tests carry their own two-page set, compressed by the build
// like the program's.
const std::string index_page = testing::read_bytes(UNIT_PAGES_DIR "/index.html");
const std::string about_page = testing::read_bytes(UNIT_PAGES_DIR "/about.html");

// The expected page is passed as a pointer, so registering the cases needs only the strings'
// addresses.
class PageLookup : public ::testing::TestWithParam<std::pair<const char*, const std::string*>> {};

TEST_P(PageLookup, EveryPathEndsAtAPage) {
  const auto [path, expected] = GetParam();
  const EmbeddedFile* file = lookup_page(embedded_page_set(), path);
  ASSERT_NE(file, nullptr) << path;
  EXPECT_EQ(expand(*file), *expected) << path;
  EXPECT_EQ(file->mime, "text/html");
}

// Escapes are decoded before matching: %61 is "a", so "/%61bout.html" finds the about page. Bytes
// that are not UTF-8 (%FF%FE) and a lone "%" fall back to the index.
INSTANTIATE_TEST_SUITE_P(
    Paths, PageLookup,
    ::testing::Values(std::pair{"", &index_page}, std::pair{"/", &index_page}, std::pair{"/index.html", &index_page},
                      std::pair{"/index", &index_page}, std::pair{"/about", &about_page},
                      std::pair{"/about.html", &about_page}, std::pair{"/about/", &about_page},
                      std::pair{"/%61bout.html", &about_page}, std::pair{"/a/b/c", &index_page},
                      std::pair{"/missing.js", &index_page}, std::pair{"/%FF%FE", &index_page},
                      std::pair{"/%", &index_page}));

TEST(PageExpansion, APageKeptAsItIsReadsAsItIs) {
  // The size counts bytes, not characters: 3 + 2 + 4 = 9, as "é" takes two in UTF-8.
  const EmbeddedFile kept{"/index.html", "text/html", "<p>é</p>", 9, PageStorage::plain};
  EXPECT_EQ(expand(kept), "<p>é</p>");
}

TEST(PageExpansion, CorruptBytesExpandToNothing) {
  const EmbeddedFile broken{"/index.html", "text/html", "not brotli at all", 100};
  EXPECT_EQ(expand(broken), "");
}

}  // namespace
}  // namespace brindlex
