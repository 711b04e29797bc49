if(BRINDLEX_SANITIZE)
  # No vptr check: libstdc++ code instantiated here is also called by the
  # web engine's own objects, whose type information the check cannot
  # read, which gives false reports.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize=vptr -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
