# Code pages, number grouping and the message hook.
tarvolin_add_test(platform_test
  storage/codepage_test.cpp
  storage/number_format_test.cpp
  storage/message_pump_test.cpp
)
# The system data reader and the two help-file readers.
tarvolin_add_test(readers_test
  storage/system_data_test.cpp
  storage/chm_reader_test.cpp
  storage/contents_reader_test.cpp
  storage/windows_macros_test.cpp
  storage/sitemap_files_test.cpp
  storage/topic_titles_test.cpp
)
