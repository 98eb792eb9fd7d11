# The timer that bench/compare runs every command under.
add_executable(time_command ${CMAKE_CURRENT_SOURCE_DIR}/time_command.cpp)
