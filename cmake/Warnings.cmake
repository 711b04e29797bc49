# Warnings for the project's own targets, linked PRIVATE into each one.
# CI treats every warning as an error.
set(brindlex_warning_flags
  -Wall -Wextra -Wpedantic
  -Wshadow                # a local hiding another is almost always a slip
  -Wnon-virtual-dtor      # interfaces are deleted through base pointers
  -Wold-style-cast
  -Wnull-dereference
  -Wimplicit-fallthrough
  -Werror)
# GCC 12 at -O3 (the Windows release build) reports overlaps inside
# libstdc++'s own std::string copies that cannot happen (GCC bug 105329).
if(WIN32 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND brindlex_warning_flags -Wno-restrict)
endif()
add_library(brindlex_warnings INTERFACE)
# C++ only: the Windows build also compiles a resource script, and windres
# knows none of these options.
target_compile_options(brindlex_warnings INTERFACE "$<$<COMPILE_LANGUAGE:CXX>:${brindlex_warning_flags}>")
