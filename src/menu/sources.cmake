target_sources(tarvolin_core PRIVATE
  menu/menu_tree.h
  menu/menu_tree.cpp
  menu/sitemap_scanner.h
  menu/sitemap_scanner.cpp
  menu/page_list.h
  menu/page_list.cpp
  menu/stored_names.h
  menu/stored_names.cpp
  menu/keyword_script.h
  menu/keyword_script.cpp
  menu/frameset.h
  menu/frameset.cpp
  menu/menu_page.h
  menu/menu_page.cpp
  menu/script_escape.h
  menu/script_escape.cpp
)
