# The menu assets embedded in the program.
tarvolin_add_test(assets_test assets/assets_test.cpp)
