# Real help files from Debian's archives (tests/real/corpus.txt), each decoded
# with its menu and held against 7-Zip's extraction (check_real_file.mjs).
# The first test fetches them into the user's cache; where Debian's archive
# cannot be reached it is skipped, and so are the files' tests.
find_program(TARVOLIN_7ZZ 7zz)
if(NOT TARVOLIN_NODE OR NOT TARVOLIN_7ZZ OR NOT TARGET tarvolin-cli)
  message(WARNING "node, 7zz (Debian's 7zip) or tarvolin-cli missing: the real-file tests are not "
                  "registered (scripts/install-deps installs node and 7zip)")
  return()
endif()

add_test(NAME real_fetch COMMAND ${CMAKE_SOURCE_DIR}/scripts/fetch-real-help-files)
set_tests_properties(real_fetch PROPERTIES
  LABELS real FIXTURES_SETUP real_corpus SKIP_RETURN_CODE 3 TIMEOUT 900)

file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/corpus.txt corpus_lines REGEX "^[^# ]")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/corpus.txt)
foreach(line IN LISTS corpus_lines)
  string(REGEX MATCH "^[^ ]+" help_file "${line}")
  add_test(NAME real_${help_file}
    COMMAND ${TARVOLIN_NODE} ${CMAKE_CURRENT_LIST_DIR}/check_real_file.mjs
            --cli $<TARGET_FILE:tarvolin-cli> --sevenzip ${TARVOLIN_7ZZ} --name ${help_file})
  set_tests_properties(real_${help_file} PROPERTIES
    LABELS real FIXTURES_REQUIRED real_corpus SKIP_RETURN_CODE 77 TIMEOUT 600)
endforeach()

# Each real file damaged in seeded ways (damage_real_file.mjs): every file
# written is right or named as failed, unless 7-Zip too misses it. Left out of
# the sanitizer build for its time.
foreach(line IN LISTS corpus_lines)
  string(REGEX MATCH "^[^ ]+" help_file "${line}")
  add_test(NAME damage_${help_file}
    COMMAND ${TARVOLIN_NODE} ${CMAKE_CURRENT_LIST_DIR}/damage_real_file.mjs
            --cli $<TARGET_FILE:tarvolin-cli> --sevenzip ${TARVOLIN_7ZZ} --name ${help_file})
  set_tests_properties(damage_${help_file} PROPERTIES
    LABELS "real;damage" FIXTURES_REQUIRED real_corpus SKIP_RETURN_CODE 77 TIMEOUT 600)
endforeach()
