# Warnings for the project's own targets, linked PRIVATE into each one.
# CI treats every warning as an error.
add_library(brindlex_warnings INTERFACE)
target_compile_options(brindlex_warnings INTERFACE
  -Wall -Wextra -Wpedantic
  -Wshadow                # a local hiding another is almost always a slip
  -Wnon-virtual-dtor      # interfaces are deleted through base pointers
  -Wold-style-cast
  -Wnull-dereference
  -Wimplicit-fallthrough
  -Werror)
