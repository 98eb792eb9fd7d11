# Shell open, the terminal, Ctrl-C, the processors to run on and lock files: the console's and
# the job's ties to the system.
target_sources(tarvolin_core PRIVATE
  platform/shell_open.h
  platform/terminal.h
  platform/interrupt.h
  platform/processor_count.h
  platform/file_lock.h
)
if(NOT WIN32)
  target_sources(tarvolin_core PRIVATE
    platform/shell_open_posix.cpp
    platform/terminal_posix.cpp
    platform/interrupt_posix.cpp
    platform/processor_count_posix.cpp
    platform/file_lock_posix.cpp
  )
endif()
