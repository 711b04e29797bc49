# GoogleTest for the Windows build: Debian ships it as a library for the
# build machine only, so its sources (the googletest package, under
# /usr/src/googletest) are built here with the MinGW compiler.
set(BRINDLEX_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${BRINDLEX_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
