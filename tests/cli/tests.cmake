# The console front end: its progress printer, and the program end to end.
if(TARVOLIN_APPS)
  tarvolin_add_test(cli_test
    cli/progress_printer_test.cpp
    cli/cli_test.cpp
  )
  target_link_libraries(cli_test PRIVATE tarvolin_cli_lib)
  add_dependencies(cli_test tarvolin-cli)
endif()
