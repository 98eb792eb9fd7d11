# The search index: a page's text, its terms, the index and its script.
tarvolin_add_test(search_tests
  search/search_text_test.cpp
  search/text_block_test.cpp
)
