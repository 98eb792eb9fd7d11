# Contents menu benchmark; bench/run.d/menu runs it.
add_executable(menu_bench ${CMAKE_CURRENT_SOURCE_DIR}/menu_bench.cpp)
target_link_libraries(menu_bench PRIVATE tarvolin_core benchmark::benchmark)
# Search index benchmark (one thread, the pages of build-bench/large.chm).
add_executable(search_bench ${CMAKE_CURRENT_SOURCE_DIR}/search_bench.cpp)
target_link_libraries(search_bench PRIVATE tarvolin_core benchmark::benchmark)
