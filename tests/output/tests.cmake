# The output writer.
tarvolin_add_test(output_test
  output/output_file_test.cpp
)
