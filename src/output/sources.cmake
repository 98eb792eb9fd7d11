# the output writer: files written whole or not at all, in folders opened once
target_sources(tarvolin_core PRIVATE
  output/output_file.h
  output/output_file.cpp
  output/output_file_posix.cpp
)
