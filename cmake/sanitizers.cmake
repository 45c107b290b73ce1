# AddressSanitizer and UndefinedBehaviorSanitizer over everything the tree builds (clang). The
# fuzzers need them, and the unit tests run in the same tree, so one instrumented build serves
# both. Any undefined behaviour ends the program, so that a test cannot pass over it.
option(ZUVO_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(ZUVO_SANITIZE OR ZUVO_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
