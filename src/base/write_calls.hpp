#pragma once
// The calls the whole-file writer makes to the system, which are not the
// same calls on Linux and Windows. A header cannot be picked from the
// build's list of sources as the .cpp files are, so this one picks it.

#if defined(_WIN32)
#include "base/write_calls_windows.hpp"
#else
#include "base/write_calls_posix.hpp"
#endif
