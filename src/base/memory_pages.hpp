#pragma once

#include <cstddef>

namespace brindlex {

// Asks for huge pages under a large buffer (from a few MiB on). Faulting in
// a big fresh buffer 4 KiB at a time can cost several times the copy into
// it, markedly so in virtual machines. Only advice: where it is refused
// the buffer works the same, just slower.
void advise_huge_pages(char* data, std::size_t size);

// Gives the system back the whole pages inside [begin, end) of a buffer
// whose bytes there are no longer needed. They read as zeros afterwards;
// the buffer itself stays valid and is freed as usual. (Windows only
// zeroes them: it has no such call for heap memory.)
void release_pages(const char* begin, const char* end);

}  // namespace brindlex
