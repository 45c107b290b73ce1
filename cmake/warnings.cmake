# Warnings: every tree builds with the same set; ZUVO_WERROR (set by the test command) turns them
# into errors, so that a new warning fails CI instead of piling up.
option(ZUVO_WERROR "Treat compiler warnings as errors" OFF)
add_compile_options(-Wall -Wextra)
if(ZUVO_WERROR)
  add_compile_options(-Werror)
endif()
