target_sources(tarvolin_core PRIVATE
  menu/menu_tree.h
  menu/menu_tree.cpp
  menu/sitemap_parser.h
  menu/sitemap_parser.cpp
  menu/menu_page.h
  menu/menu_page.cpp
  menu/script_escape.h
  menu/script_escape.cpp
  menu/site_links.h
)
