# Build-time embedding of the page set (Brotli-compressed) and of the
# scripts and pictures the host carries.
find_program(BROTLI_TOOL brotli REQUIRED)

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
# of <file>s (HTML pages, each stored under "/<file name>").
function(brindlex_embed_page_set out_var set_name)
  set(pages "")
  set(compressed_files "")
  file(MAKE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/${set_name}")
  foreach(page IN LISTS ARGN)
    get_filename_component(file_name "${page}" NAME)
    set(compressed "${CMAKE_CURRENT_BINARY_DIR}/${set_name}/${file_name}.br")
    add_custom_command(
      OUTPUT "${compressed}"
      COMMAND ${BROTLI_TOOL} --best --force --output=${compressed} ${page}
      DEPENDS "${page}"
      VERBATIM)
    list(APPEND compressed_files "${compressed}")
    list(APPEND pages "/${file_name}|text/html|${compressed}|${page}")
  endforeach()
  set(output "${CMAKE_CURRENT_BINARY_DIR}/${set_name}/page_set.cpp")
  # Lists would be split into separate arguments; commas travel intact.
  string(REPLACE ";" "," pages "${pages}")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND ${CMAKE_COMMAND} "-DPAGES=${pages}" -DMODE=pages -DOUTPUT=${output}
            -P ${PROJECT_SOURCE_DIR}/cmake/embed.cmake
    DEPENDS ${compressed_files} ${ARGN} ${PROJECT_SOURCE_DIR}/cmake/embed.cmake
    VERBATIM)
  set(${out_var} "${output}" PARENT_SCOPE)
endfunction()
