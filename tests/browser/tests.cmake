# The menu script and the contents menu under node and in a browser.
find_program(TARVOLIN_NODE node)
if(NOT TARVOLIN_NODE)
  message(WARNING "node not found: the tests of the menu pictures and of the menu in a browser "
                  "are not registered (scripts/install-deps installs node)")
  return()
endif()

# The menu script's pure parts (word cutting, postings, the keyword jump)
# under node, from the script as the program embeds it.
add_test(NAME dtree_script
  COMMAND ${TARVOLIN_NODE} ${CMAKE_CURRENT_SOURCE_DIR}/browser/dtree_test.mjs
          --script ${CMAKE_BINARY_DIR}/src/assets/dtree.js)
set_tests_properties(dtree_script PROPERTIES LABELS browser)

# The generated contents menu in a real headless Chromium (Debian's chromium,
# driven by playwright-core from tests/browser/node_modules). Labelled
# "browser" so that the sanitizer build can leave it out.
# Help files that no compiler makes come from the tests' own writer, through
# browser_fixtures.
if(TARGET tarvolin-cli)
  add_executable(browser_fixtures browser/browser_fixtures.cpp)
  target_link_libraries(browser_fixtures PRIVATE tarvolin_test_support)
  add_test(NAME menu_browser
    COMMAND ${TARVOLIN_NODE} ${CMAKE_CURRENT_SOURCE_DIR}/browser/menu_test.mjs
            --cli $<TARGET_FILE:tarvolin-cli> --data ${TARVOLIN_TEST_DATA}
            --fixtures $<TARGET_FILE:browser_fixtures>)
  set_tests_properties(menu_browser PROPERTIES LABELS browser TIMEOUT 300)
endif()
