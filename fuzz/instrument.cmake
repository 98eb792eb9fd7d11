# Included before the sources: in the fuzz build every object of the project,
# the core library included, carries the fuzzer's coverage counters and the
# sanitizers, so that libFuzzer steers by what the decoders do and not only
# by the target's own few lines. Only the targets link the fuzzer's main
# (fuzz/CMakeLists.txt).
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "the fuzz build needs clang (CXX=clang++)")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
