# Storage component benchmark; bench/run.d/storage makes its help file and runs it.
add_executable(storage_bench ${CMAKE_CURRENT_SOURCE_DIR}/storage_bench.cpp)
target_link_libraries(storage_bench PRIVATE tarvolin_core benchmark::benchmark)
