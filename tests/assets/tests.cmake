# The menu assets embedded in the program.
tarvolin_add_test(assets_test assets/assets_test.cpp)

# The committed pictures are what their generator draws.
find_program(TARVOLIN_NODE node)
if(TARVOLIN_NODE)
  add_test(NAME assets_pictures_current
    COMMAND ${TARVOLIN_NODE} ${CMAKE_SOURCE_DIR}/src/assets/tools/make_gifs.js --check)
endif()
