# Contents menu benchmark; bench/run.d/menu runs it.
add_executable(menu_bench ${CMAKE_CURRENT_SOURCE_DIR}/menu_bench.cpp)
target_link_libraries(menu_bench PRIVATE tarvolin_core benchmark::benchmark)
