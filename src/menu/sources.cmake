target_sources(tarvolin_core PRIVATE menu/menu_tree.h menu/uParserCHM.h)
