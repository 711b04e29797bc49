# Build-time embedding of the page set and of the scripts and pictures the
# host carries.
if(NOT WIN32)
  find_program(BROTLI_TOOL brotli REQUIRED)
endif()

# brindlex_embed_blob(<out_var> <symbol> <input>): appends the generated
# source to <out_var>.
function(brindlex_embed_blob out_var symbol input)
  set(output "${CMAKE_CURRENT_BINARY_DIR}/embedded/${symbol}.cpp")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND ${CMAKE_COMMAND} -DMODE=blob -DINPUT=${input} -DSYMBOL=${symbol} -DOUTPUT=${output}
            -P ${PROJECT_SOURCE_DIR}/cmake/embed.cmake
    DEPENDS "${input}" ${PROJECT_SOURCE_DIR}/cmake/embed.cmake
    VERBATIM)
  set(${out_var} ${${out_var}} "${output}" PARENT_SCOPE)
endfunction()

# brindlex_embed_page_set(<out_var> <name> <file>...): the page set made
# of <file>s (HTML pages, each stored under "/<file name>"), compressed with
# Brotli except in the Windows build, which has no decoder to expand them.
function(brindlex_embed_page_set out_var set_name)
  set(pages "")
  set(stored_files "")
  file(MAKE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/${set_name}")
  foreach(page IN LISTS ARGN)
    get_filename_component(file_name "${page}" NAME)
    if(WIN32)
      set(stored "${page}")
      set(storage plain)
    else()
      set(stored "${CMAKE_CURRENT_BINARY_DIR}/${set_name}/${file_name}.br")
      set(storage brotli)
      add_custom_command(
        OUTPUT "${stored}"
        COMMAND ${BROTLI_TOOL} --best --force --output=${stored} ${page}
        DEPENDS "${page}"
        VERBATIM)
    endif()
    list(APPEND stored_files "${stored}")
    list(APPEND pages "/${file_name}|text/html|${stored}|${page}|${storage}")
  endforeach()
  set(output "${CMAKE_CURRENT_BINARY_DIR}/${set_name}/page_set.cpp")
  # Lists would be split into separate arguments; commas travel intact.
  string(REPLACE ";" "," pages "${pages}")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND ${CMAKE_COMMAND} "-DPAGES=${pages}" -DMODE=pages -DOUTPUT=${output}
            -P ${PROJECT_SOURCE_DIR}/cmake/embed.cmake
    DEPENDS ${stored_files} ${ARGN} ${PROJECT_SOURCE_DIR}/cmake/embed.cmake
    VERBATIM)
  set(${out_var} "${output}" PARENT_SCOPE)
endfunction()
