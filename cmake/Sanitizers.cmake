# AddressSanitizer + UndefinedBehaviorSanitizer for the whole build, used
# by the unit-test build that `make test` runs besides the normal one.
if(BRINDLEX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
