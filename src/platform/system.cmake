# Shell open, the terminal and Ctrl-C: the console's and the job's ties to the system.
target_sources(tarvolin_core PRIVATE
  platform/shell_open.h
  platform/terminal.h
  platform/interrupt.h
)
if(NOT WIN32)
  target_sources(tarvolin_core PRIVATE
    platform/shell_open_posix.cpp
    platform/terminal_posix.cpp
    platform/interrupt_posix.cpp
  )
endif()
