# The storage component, the system data reader and the two help-file readers.
tarvolin_add_test(its_storage_test storage/its_storage_test.cpp)
tarvolin_add_test(readers_test
  storage/system_data_test.cpp
  storage/chm_reader_test.cpp
  storage/contents_reader_test.cpp
  storage/windows_macros_test.cpp
  storage/sitemap_files_test.cpp
  storage/topic_titles_test.cpp
)

# The compiled test help files: their generator and the tests that read every
# fixture through the storage component.
# Writes the sources of the generated fixtures; scripts/make-fixtures runs it.
# Built from the content generator alone, so it needs nothing of the core.
add_executable(fixtures_gen storage/fixtures_gen.cpp support/fixture_content.cpp)
target_include_directories(fixtures_gen PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})

tarvolin_add_test(fixtures_test storage/fixtures_test.cpp)
