# The decoding job, its paths and the command-line rules.
tarvolin_add_test(app_paths_test
  app/job_paths_test.cpp
  app/command_line_test.cpp
)
tarvolin_add_test(app_job_test
  app/recording_host.h
  app/thread_process_test.cpp
)
