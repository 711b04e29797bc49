# Writes a C++ source that carries files inside the executable.
#
#   cmake -DMODE=blob -DINPUT=f -DSYMBOL=name -DOUTPUT=out.cpp -P embed.cmake
#     defines `extern const std::string_view brindlex::embedded::name`.
#   cmake -DMODE=pages -DPAGES="/name|mime|stored|original|storage,..." -DOUTPUT=out.cpp -P embed.cmake
#     defines brindlex::embedded_page_set() over the stored files, each
#     Brotli-compressed (storage "brotli") or as it is ("plain").

function(string_literal_of path out_var)
  file(READ "${path}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
  # Split into lines of 32 bytes so compilers and editors stay happy.
  string(REGEX REPLACE "((\\\\x[0-9a-f][0-9a-f]){32})" "\\1\"\n    \"" escaped "${escaped}")
  file(SIZE "${path}" size)
  set(${out_var} "std::string_view(\n    \"${escaped}\",\n    ${size})" PARENT_SCOPE)
endfunction()

set(header "// Generated when the program is built; do not edit.\n")

if(MODE STREQUAL "blob")
  string_literal_of("${INPUT}" literal)
  set(content "${header}#include <string_view>\n\nnamespace brindlex::embedded {\nextern const std::string_view ${SYMBOL};\nconst std::string_view ${SYMBOL} = ${literal};\n}  // namespace brindlex::embedded\n")
elseif(MODE STREQUAL "pages")
  set(entries "")
  string(REPLACE "," ";" PAGES "${PAGES}")
  foreach(page IN LISTS PAGES)
    string(REPLACE "|" ";" fields "${page}")
    list(GET fields 0 name)
    list(GET fields 1 mime)
    list(GET fields 2 stored)
    list(GET fields 3 original)
    list(GET fields 4 storage)
    string_literal_of("${stored}" literal)
    file(SIZE "${original}" original_size)
    string(APPEND entries "    EmbeddedFile{\"${name}\", \"${mime}\", ${literal}, ${original_size}, PageStorage::${storage}},\n")
  endforeach()
  set(content "${header}#include \"pages/page_lookup.hpp\"\n\nnamespace brindlex {\n\nstd::span<const EmbeddedFile> embedded_page_set() {\n  static const EmbeddedFile files[] = {\n${entries}  };\n  return files;\n}\n\n}  // namespace brindlex\n")
else()
  message(FATAL_ERROR "embed.cmake: MODE must be blob or pages")
endif()

# Leave an unchanged file alone so dependants are not rebuilt.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" previous)
  if(previous STREQUAL content)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${content}")
