#include "search/search_indexer.h"

#include <utility>

namespace tarvolin {

SearchIndexer::SearchIndexer(unsigned fallback_code_page, unsigned link_code_page)
    : fallback_code_page_(fallback_code_page),
      link_code_page_(link_code_page),
      thread_([this] { Run(); }) {}

SearchIndexer::~SearchIndexer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
    dropping_ = true;
  }
  has_room_.notify_all();
  has_pages_.notify_all();
  if (thread_.joinable()) thread_.join();
}

std::string SearchIndexer::Add(std::string link, std::string bytes, std::uint64_t place) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (queued_bytes_ >= kMaxQueuedBytes && !failure_) {
    producer_waiting_ = true;
    has_room_.wait(lock, [this] { return !producer_waiting_ || dropping_ || failure_; });
  }
  if (failure_) {
    // Nobody indexes it: its room goes straight back.
    bytes.clear();
    return bytes;
  }
  queued_bytes_ += bytes.size();
  queue_.push_back({std::move(link), std::move(bytes), place});
  const bool wake = indexer_waiting_ && queued_bytes_ >= kWakeBytes;
  if (wake) indexer_waiting_ = false;
  std::string spare;
  if (!spares_.empty()) {
    spare = std::move(spares_.back());
    spares_.pop_back();
    spare_bytes_ -= spare.capacity();
  }
  lock.unlock();
  if (wake) has_pages_.notify_one();
  return spare;
}

std::string SearchIndexer::Finish() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
    indexer_waiting_ = false;
  }
  has_pages_.notify_one();
  if (thread_.joinable()) thread_.join();
  if (failure_) std::rethrow_exception(failure_);
  index_.ReleaseLookup();  // not needed to write the script, which needs room
  index_.SortPages();
  return index_.Script();
}

void SearchIndexer::Run() {
  try {
    IndexPages();
  } catch (...) {
    // An exception must not leave the thread (that would end the program):
    // Finish throws it, to be reported as the index's failure.
    {
      std::lock_guard<std::mutex> lock(mutex_);
      failure_ = std::current_exception();
      queue_.clear();
      queued_bytes_ = 0;
      producer_waiting_ = false;
    }
    has_room_.notify_all();
  }
}

void SearchIndexer::IndexPages() {
  std::deque<Page> batch;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (queue_.empty() && !closing_) {
        indexer_waiting_ = true;
        has_pages_.wait(lock, [this] { return !indexer_waiting_ || closing_; });
      }
      if (dropping_ || queue_.empty()) return;
      batch.swap(queue_);
    }
    for (Page& page : batch) {
      index_.AddPageMarkup(page.link, page.bytes, fallback_code_page_, link_code_page_, page.place);
      const std::size_t size = page.bytes.size();
      page.bytes.clear();
      bool wake = false;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        queued_bytes_ -= size;
        // Its room goes back to the producer now, not with the whole batch.
        if (spare_bytes_ + page.bytes.capacity() <= kMaxSpareBytes) {
          spare_bytes_ += page.bytes.capacity();
          spares_.push_back(std::move(page.bytes));
        }
        wake = producer_waiting_ && queued_bytes_ <= kLowWaterBytes;
        if (wake) producer_waiting_ = false;
        if (dropping_) return;
      }
      page = Page();
      if (wake) has_room_.notify_one();
    }
    batch.clear();
  }
}

}  // namespace tarvolin
