#pragma once
// SearchIndexer: builds a SearchIndex from pages handed over by another
// thread, on a thread of its own, so that indexing runs on a second core
// while the pages are being decoded and written.
//
// Add is called from one producer thread; Finish from that same thread.
// Pages are indexed in the order they were added; the script lists them by
// the places given (SearchIndex::SortPages). The queue holds at most
// kMaxQueuedBytes of page bytes: Add waits while it is full, so a slow
// indexer slows the producer down instead of holding the whole help file.
// Pages change hands in batches, so that the two threads wake each other
// seldom rather than once per page: the indexer takes every queued page at
// once and is woken only when kWakeBytes are queued (or at Finish); a
// producer that found the queue full is woken only when it has drained to
// kLowWaterBytes.
// The destructor stops the thread (dropping what is queued) when Finish was
// not called.
//
// Failures: whatever the indexer's thread meets (a page in a code page that
// cannot be converted, memory running out) stops the indexing and never
// leaves the thread; later pages are dropped at once, a waiting producer is
// let go, and Finish throws it.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "search/search_index.h"

namespace tarvolin {

class SearchIndexer {
 public:
  static constexpr std::size_t kMaxQueuedBytes = 1 << 20;
  static constexpr std::size_t kLowWaterBytes = kMaxQueuedBytes / 4;
  static constexpr std::size_t kWakeBytes = kMaxQueuedBytes / 4;

  // fallback_code_page: the help file's, for pages that declare none;
  // link_code_page: the code page of the links (the system's).
  SearchIndexer(unsigned fallback_code_page, unsigned link_code_page);
  ~SearchIndexer();
  SearchIndexer(const SearchIndexer&) = delete;
  SearchIndexer& operator=(const SearchIndexer&) = delete;

  // Queues one page: its link and its bytes as stored. Answers an empty
  // string for the next page's bytes, with the room of a page already
  // indexed when there is one, so that pages seldom need new memory.
  // place: the page's rank in the script (kNextPlace: after those before).
  std::string Add(std::string link, std::string bytes,
                  std::uint64_t place = SearchIndex::kNextPlace);
  // Waits until every queued page is indexed and answers the script. Throws
  // what stopped the indexing, if anything did.
  std::string Finish();
  // After Finish: the script of the words' places (SearchIndex::PlacesScript).
  std::string PlacesScript() const { return index_.PlacesScript(); }

 private:
  struct Page {
    std::string link;
    std::string bytes;
    std::uint64_t place;
  };
  void Run();
  void IndexPages();

  const unsigned fallback_code_page_;
  const unsigned link_code_page_;
  SearchIndex index_;  // indexer thread only, until Finish has joined it
  std::mutex mutex_;
  std::condition_variable has_room_;   // for a waiting producer
  std::condition_variable has_pages_;  // for a waiting indexer
  std::deque<Page> queue_;
  // Emptied strings of indexed pages, for Add to hand out again, with room
  // for at most kMaxSpareBytes in all.
  static constexpr std::size_t kMaxSpareBytes = kMaxQueuedBytes / 4;
  std::vector<std::string> spares_;
  std::size_t spare_bytes_ = 0;
  // The bytes of the pages queued or taken but not yet indexed.
  std::size_t queued_bytes_ = 0;
  bool producer_waiting_ = false;
  bool indexer_waiting_ = false;
  bool closing_ = false;
  bool dropping_ = false;
  std::exception_ptr failure_;  // what stopped the indexer's thread, for Finish
  std::thread thread_;          // last: started when everything else is ready
};

}  // namespace tarvolin
