# tests of this area are added here with tarvolin_add_test()
tarvolin_add_test(lzx_test
  container/lzx_decoder_test.cpp
  container/lzx_errors_test.cpp
)
