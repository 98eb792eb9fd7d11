# Everything that differs by operating system lives in this folder.
# Code pages, help-file text made safe for the terminal, number format.
target_sources(tarvolin_core PRIVATE
  platform/codepage.h
  platform/codepage.cpp
  platform/codepage_native.h
  platform/codepage_posix.cpp
  platform/charset_table.h
  platform/charset_table.cpp
  platform/codepage_fallback.h
  platform/codepage_fallback.cpp
  platform/terminal_text.h
  platform/terminal_text.cpp
  platform/utf.h
  platform/utf.cpp
  platform/number_format.h
  platform/number_format.cpp
  platform/number_format_posix.cpp
)
# Shell open, the terminal, Ctrl-C, the processors to run on and lock files: the console's and
# the job's ties to the system.
target_sources(tarvolin_core PRIVATE
  platform/shell_open.h
  platform/terminal.h
  platform/interrupt.h
  platform/processor_count.h
  platform/file_lock.h
  platform/page_prefault.h
  platform/large_page_heap.h
)
if(NOT WIN32)
  target_sources(tarvolin_core PRIVATE
    platform/shell_open_posix.cpp
    platform/terminal_posix.cpp
    platform/interrupt_posix.cpp
    platform/processor_count_posix.cpp
    platform/file_lock_posix.cpp
    platform/page_prefault_posix.cpp
    platform/large_page_heap_posix.cpp
  )
endif()
