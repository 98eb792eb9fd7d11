// Reads UTF-8 lines from standard input and writes, for each, the terms that
// the search index cuts it into (SearchIndex::Terms), joined by tabs, one
// line each: for the test that holds the menu page's cutting of queries
// against the index's.
#include <iostream>
#include <string>

#include "search/search_index.h"

int main() {
  std::ios::sync_with_stdio(false);
  std::string line;
  std::string out;
  while (std::getline(std::cin, line)) {
    out.clear();
    for (const std::string& term : tarvolin::SearchIndex::Terms(line)) {
      if (!out.empty()) out += '\t';
      out += term;
    }
    out += '\n';
    std::cout << out;
  }
  return std::cout.good() ? 0 : 1;
}
