target_sources(tarvolin_core PRIVATE
  menu/menu_tree.h
  menu/uParserCHM.h
  menu/script_escape.h
  menu/script_escape.cpp
)
