# The LZX decoder: hand-made blocks of each type and its errors.
tarvolin_add_test(lzx_test
  container/lzx/lzx_decoder_test.cpp
  container/lzx/lzx_errors_test.cpp
)
