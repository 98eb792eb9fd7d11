# The search index: a page's text, its terms, the index and its script.
tarvolin_add_test(search_tests
  search/search_text_test.cpp
  search/text_block_test.cpp
)

# The menu page's script and the index cut words by one rule: the table that
# the index looks characters up in is what the script's rule makes, and both
# cut the same strings alike.
find_program(TARVOLIN_NODE node)
if(TARVOLIN_NODE)
  add_executable(search_terms_probe search/terms_probe.cpp)
  target_link_libraries(search_terms_probe PRIVATE tarvolin_core)
  add_test(NAME search_term_fold_table_current
    COMMAND ${TARVOLIN_NODE} ${CMAKE_SOURCE_DIR}/src/search/tools/make_term_fold_table.mjs --check)
  add_test(NAME search_term_rule
    COMMAND ${TARVOLIN_NODE} ${CMAKE_CURRENT_SOURCE_DIR}/search/term_rule_test.mjs
            --probe $<TARGET_FILE:search_terms_probe>
            --script ${CMAKE_BINARY_DIR}/src/assets/dtree.js)
endif()
