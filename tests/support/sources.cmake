target_sources(tarvolin_test_support PRIVATE
  support/temp_dir.h
  support/temp_dir.cpp
  support/codepage_override.h
  support/ole_check.h
  support/mapped_path.h
  support/watchdog.h
  support/watchdog.cpp
  support/working_folder.h
)
include(support/lzx.cmake)
include(support/writer.cmake)
target_sources(tarvolin_test_support PRIVATE support/fixture_content.h support/fixture_content.cpp)
