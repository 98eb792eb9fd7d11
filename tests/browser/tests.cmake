# The menu assets embedded in the program.
tarvolin_add_test(assets_test assets/assets_test.cpp)

# The generated contents menu in a real headless Chromium (Debian's chromium,
# driven by playwright-core from tests/browser/node_modules). Labelled
# "browser" so that the sanitizer build can leave it out.
if(TARGET tarvolin-cli)
  find_program(TARVOLIN_NODE node)
  if(TARVOLIN_NODE)
    add_test(NAME menu_browser
      COMMAND ${TARVOLIN_NODE} ${CMAKE_CURRENT_SOURCE_DIR}/browser/menu_test.mjs
              --cli $<TARGET_FILE:tarvolin-cli> --data ${TARVOLIN_TEST_DATA})
    set_tests_properties(menu_browser PROPERTIES LABELS browser TIMEOUT 300)
  else()
    message(WARNING "node not found: the browser test of the contents menu is not registered "
                    "(scripts/install-deps installs it)")
  endif()
endif()
