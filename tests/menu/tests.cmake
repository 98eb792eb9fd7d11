# The contents menu: sitemap scanner, menu tree, menu page and escaping.
tarvolin_add_test(menu_tests
  menu/sitemap_scanner_test.cpp
  menu/menu_page_test.cpp
  menu/script_escape_test.cpp
  menu/contents_layouts_test.cpp
  menu/frameset_test.cpp
  menu/stored_names_test.cpp
  menu/keyword_script_test.cpp
)
