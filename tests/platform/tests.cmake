# Code pages, number grouping, help-file text made safe for the terminal, the
# heap on large pages and the processors a thread runs on.
tarvolin_add_test(platform_test
  platform/codepage_test.cpp
  platform/large_page_heap_test.cpp
  platform/number_format_test.cpp
  platform/processor_count_test.cpp
  platform/terminal_text_test.cpp
)
