# the tests' LZX stream writer
target_sources(tarvolin_test_support PRIVATE
  support/lzx_writer.h
  support/lzx_writer.cpp
)
