# Temporary folders, the watchdog and the oracles the tests share; the tests'
# in-memory help-file writer and its LZX stream writer; the content of the
# generated fixtures.
target_sources(tarvolin_test_support PRIVATE
  support/temp_dir.h
  support/temp_dir.cpp
  support/codepage_override.h
  support/ole_check.h
  support/mapped_path.h
  support/watchdog.h
  support/watchdog.cpp
  support/working_folder.h
  support/lzx_writer.h
  support/lzx_writer.cpp
  support/chm_writer.h
  support/chm_writer.cpp
  support/fixture_content.h
  support/fixture_content.cpp
)
