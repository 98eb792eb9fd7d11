# Code pages, number grouping, and help-file text made safe for the terminal.
tarvolin_add_test(platform_test
  platform/codepage_test.cpp
  platform/large_page_heap_test.cpp
  platform/number_format_test.cpp
  platform/terminal_text_test.cpp
)
