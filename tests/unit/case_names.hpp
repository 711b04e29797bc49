#pragma once
// Test names show a case's name rather than a dump of its bytes.

#include <ostream>

namespace brindlex {
namespace {  // joins each test file's own unnamed namespace, where its cases live

template <typename Case>
  requires requires(const Case& c) { c.name; }
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

}  // namespace
}  // namespace brindlex
