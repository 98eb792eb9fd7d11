# The decoding job, its paths and the command-line rules.
tarvolin_add_test(app_paths_test
  app/job_paths_test.cpp
  app/command_line_test.cpp
)
# The reading copies of "--view" and their cache.
tarvolin_add_test(app_view_test
  app/reading_cache_test.cpp
  app/reading_copy_test.cpp
)
tarvolin_add_test(app_job_test
  app/recording_host.h
  app/decode_job_test.cpp
)
