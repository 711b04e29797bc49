# The fuzz build: clang's libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer over the GTK-free core. Every object is
# instrumented for coverage; only the fuzz targets link libFuzzer's main.
if(BRINDLEX_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "The fuzz build needs clang (see the `fuzz` preset).")
  endif()
  if(BRINDLEX_BUILD_HOST OR BRINDLEX_SANITIZE)
    message(FATAL_ERROR "The fuzz build covers the GTK-free core only: BRINDLEX_BUILD_HOST and BRINDLEX_SANITIZE must be OFF.")
  endif()
  # Any report stops the run, so that a short run fails on its first fault.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
