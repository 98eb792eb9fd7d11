#pragma once
// SearchIndexer: builds a SearchIndex from pages handed over by another
// thread, on a thread of its own, so that indexing runs on a second core
// while the pages are being decoded and written.
//
// Add is called from one producer thread; Finish from that same thread.
// Pages are indexed in the order they were added; the script lists them by
// the places given (SearchIndex::SortPages). The pages wait in a
// ByteBoundedQueue of kMaxQueuedBytes: Add waits while it is full, so a slow
// indexer slows the producer down instead of holding the whole help file, and
// the two threads wake each other once per batch of pages, as that queue
// says.
// The destructor stops the thread (dropping what is queued) when Finish was
// not called.
//
// Failures: whatever the indexer's thread meets (a page in a code page that
// cannot be converted, memory running out) stops the indexing and never
// leaves the thread; later pages are dropped at once, a waiting producer is
// let go, and Finish throws it.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/byte_bounded_queue.h"
#include "search/search_index.h"

namespace tarvolin {

class SearchIndexer {
 public:
  static constexpr std::size_t kMaxQueuedBytes = 1 << 20;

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

  // Keeps the emptied string of an indexed page for Add to hand out again.
  void KeepSpare(std::string bytes);

  const unsigned fallback_code_page_;
  const unsigned link_code_page_;
  SearchIndex index_;  // indexer thread only, until Finish has joined it
  ByteBoundedQueue<Page> pages_{kMaxQueuedBytes};
  // Emptied strings of indexed pages, for Add to hand out again, with room
  // for at most kMaxSpareBytes in all.
  static constexpr std::size_t kMaxSpareBytes = kMaxQueuedBytes / 4;
  std::mutex spares_mutex_;
  std::vector<std::string> spares_;
  std::size_t spare_bytes_ = 0;
  std::exception_ptr failure_;  // what stopped the indexer's thread, for Finish
  std::thread thread_;          // last: started when everything else is ready
};

}  // namespace tarvolin
