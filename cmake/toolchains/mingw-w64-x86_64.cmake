# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 compilers.
# The -posix thread model gives std::thread and std::mutex without extra
# headers; the programs link libgcc and libstdc++ statically, so they need no
# MinGW DLL beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_prefix x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_prefix}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_prefix}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_prefix}-windres)

# Libraries and headers come from the MinGW sysroot only; programs (windres,
# makensis, wine) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests start the programs through Wine. Debian's 64-bit loader is called
# directly: the `wine` wrapper looks for a 32-bit Wine first and complains
# on standard error when there is none.
find_program(BRINDLEX_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(BRINDLEX_WINE NAMES wine64 wine)
if(BRINDLEX_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${BRINDLEX_WINE})
endif()
