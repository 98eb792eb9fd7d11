# Shell open, the terminal, Ctrl-C and lock files: the console's and the job's ties to the system.
target_sources(tarvolin_core PRIVATE
  platform/shell_open.h
  platform/terminal.h
  platform/interrupt.h
  platform/file_lock.h
)
if(NOT WIN32)
  target_sources(tarvolin_core PRIVATE
    platform/shell_open_posix.cpp
    platform/terminal_posix.cpp
    platform/interrupt_posix.cpp
    platform/file_lock_posix.cpp
  )
endif()
