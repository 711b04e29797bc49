// The failure pages the window shows are found again only at the
// addresses the book gave out for them.
#include "shell/failure_page_book.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <vector>

namespace brindlex {
namespace {

// The number in the title lets a test tell which page came back.
FailurePage numbered(int n) { return {"Titre " + std::to_string(n), "Raison"}; }

TEST(FailurePageBook, FindsEachPageAtItsOwnAddress) {
  FailurePageBook book;
  const std::string first = book.file({"Premier", "Raison", "", "http://h/app", "Réessayer", 2, "Dans"});
  const std::string second = book.file(numbered(2));
  // The id is 32 hexadecimal digits in lower case, which is room for 128 bits.
  const std::regex form("brindlex://localhost/failure\\.html\\?page=[0-9a-f]{32}");
  for (const auto& address : {first, second}) {
    EXPECT_TRUE(std::regex_match(address, form)) << address;
    EXPECT_TRUE(is_failure_page(address)) << address;
  }
  const auto found = book.find(first);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->title, "Premier");
  EXPECT_EQ(found->address, "http://h/app");
  EXPECT_EQ(found->retry_in, 2);
  // A fragment after the id does not hinder the search.
  ASSERT_TRUE(book.find(second + "#suite"));
  EXPECT_EQ(book.find(second + "#suite")->title, "Titre 2");
}

TEST(FailurePageBook, IdsAreRandomNotCounted) {
  // Two books each give out a first id: a counter or a clock would make
  // them alike or close.
  std::set<std::string> ids;
  // 50 books with 20 pages each give 1000 addresses. The set drops duplicates, so a single
  // repeated id would leave 999.
  for (int book_number = 0; book_number < 50; ++book_number) {
    FailurePageBook book;
    for (int n = 0; n < 20; ++n) ids.insert(book.file(numbered(n)));
  }
  EXPECT_EQ(ids.size(), 1000U);
  FailurePageBook one;
  FailurePageBook other;
  const std::string a = one.file(numbered(1));
  const std::string b = other.file(numbered(1));
  // The digits are compared from just after the '=', since everything before it is the same in
  // both addresses.
  const std::size_t id_start = a.find('=') + 1;
  int same_digits = 0;
  for (std::size_t i = id_start; i < a.size(); ++i) same_digits += a[i] == b[i] ? 1 : 0;
  // Two random ids agree in about 2 of their 32 digits (32 / 16). Agreement in 16 or more would
  // point to a shared prefix or a counter.
  EXPECT_LT(same_digits, 16) << a << " " << b;
}

TEST(FailurePageBook, KeepsOnlyTheMostRecentPages) {
  FailurePageBook book;
  std::vector<std::string> addresses;
  // Two pages more than the book keeps, so that exactly the first two, numbered 0 and 1, must have
  // made way.
  for (int n = 0; n < static_cast<int>(FailurePageBook::kept) + 2; ++n) addresses.push_back(book.file(numbered(n)));
  EXPECT_FALSE(book.find(addresses[0]));
  EXPECT_FALSE(book.find(addresses[1]));
  for (std::size_t n = 2; n < addresses.size(); ++n) {
    const auto found = book.find(addresses[n]);
    ASSERT_TRUE(found) << n;
    EXPECT_EQ(found->title, "Titre " + std::to_string(n));
  }
}

TEST(FailurePageBook, MadeUpAddressesFindNothing) {
  FailurePageBook book;
  const std::string address = book.file(numbered(1));
  const std::string id = address.substr(address.find('=') + 1);
  std::string upper = id;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string other = id;
  // The last digit is swapped for one that surely differs. The form stays right, so only the
  // lookup can refuse the address.
  other.back() = other.back() == '0' ? '1' : '0';
  // Near misses: the id must match in case and length, come directly after the question mark as
  // page=, and follow the right scheme and path. An id of 31 or 33 digits, or one with further
  // parameters behind it, finds nothing.
  for (const std::string& made_up : std::vector<std::string>{
           "brindlex://localhost/failure.html?page=" + other,
           "brindlex://localhost/failure.html?page=" + upper,
           "brindlex://localhost/failure.html?page=" + id.substr(0, 31),
           "brindlex://localhost/failure.html?page=" + id + "0",
           address + "&title=Autre&address=http://ailleurs/&retry_in=1",
           "brindlex://localhost/failure.html?title=Autre&page=" + id,
           std::string("brindlex://localhost/failure.html?page="),
           std::string("brindlex://localhost/failure.html"),
           "brindlex://localhost/index.html?page=" + id,
           "http://localhost/failure.html?page=" + id,
           id,
           std::string(),
       }) {
    EXPECT_FALSE(book.find(made_up)) << made_up;
  }
}

}  // namespace
}  // namespace brindlex
