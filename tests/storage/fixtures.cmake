# The compiled test help files: their generator and the tests that read every
# fixture through the storage component.

# Writes the sources of the generated fixtures; scripts/make-fixtures runs it.
# Built from the content generator alone, so it needs nothing of the core.
add_executable(fixtures_gen storage/fixtures_gen.cpp support/fixture_content.cpp)
target_include_directories(fixtures_gen PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})

tarvolin_add_test(fixtures_test storage/fixtures_test.cpp)
