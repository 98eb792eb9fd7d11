# tests of this area are added here with tarvolin_add_test()
tarvolin_add_test(lzx_test
  container/lzx_decoder_test.cpp
  container/lzx_errors_test.cpp
)
tarvolin_add_test(container_span_cache_test container/span_cache_test.cpp)
