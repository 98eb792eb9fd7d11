target_sources(tarvolin_core PRIVATE
  search/page_text.h
  search/page_text.cpp
  search/text_block.h
  search/text_block.cpp
  search/term_cutter.h
  search/term_cutter.cpp
  search/term_hash.h
  search/term_table.h
  search/term_table.cpp
  search/search_script.h
  search/search_script.cpp
  search/search_index.h
  search/search_index.cpp
  search/search_indexer.h
  search/search_indexer.cpp
)
