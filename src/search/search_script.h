#pragma once
// The script "___search.js" that the menu page's Search tab loads: the
// pages and the terms of a search index with their postings.
//
// Pure functions; safe from any thread on data that no thread changes.

#include <string>
#include <vector>

#include "search/term_table.h"

namespace tarvolin {

// The script, ASCII only (other characters as \u escapes), so that it reads
// the same in any character set:
//   dTree.receive("search",{"pages":["title","link",...],
//   "terms":"\n<continued>
//   word:postings\n<continued>
//   ..."});
// where <continued> stands for a backslash that ends the line inside the
// string literal. pages holds title, link, title, link, ... in UTF-8.
// The terms are one string (a line continuation ends each of its lines in
// the file), so that the page only parses a string literal: a word's
// postings are found when they are asked for, by halving (the words are in
// the order of their UTF-16 code units). The postings are written as
// TermTable keeps them.
std::string WriteSearchScript(const std::vector<std::string>& pages, const TermTable& terms);

// The script "___places.js", loaded when a phrase is searched for, ASCII:
//   dTree.receive("places","\n<continued>
//   places\n<continued>
//   ...");
// with a line for each term of WriteSearchScript, in the same order: the
// places of the term in the pages of its postings, as TermTable keeps them.
std::string WritePlacesScript(const TermTable& terms);

}  // namespace tarvolin
