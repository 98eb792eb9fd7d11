# The decoding job and what the front ends share about it.
target_sources(tarvolin_core PRIVATE
  app/job_host.h
  app/hand_over_queue.h
  app/hand_over_queue.cpp
  app/job_paths.h
  app/job_paths.cpp
  app/job_folders.h
  app/job_folders.cpp
  app/error_printer.h
  app/error_printer.cpp
  app/job_messages.h
  app/job_messages.cpp
  app/piece_queue.h
  app/piece_queue.cpp
  app/decode_job.h
  app/decode_job.cpp
  app/build_menu.cpp
  app/command_line.h
  app/command_line.cpp
)
