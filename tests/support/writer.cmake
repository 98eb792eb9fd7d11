# the tests' in-memory help-file writer
target_sources(tarvolin_test_support PRIVATE
  support/chm_writer.h
  support/chm_writer.cpp
)
