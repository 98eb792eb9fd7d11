/*
 * Runs a background thread, started by the constructor, that turns queued pages into index
 * entries. Add queues a link with its page bytes under mutex_ and waits while the queue is full.
 * Run takes pages one at a time, extracts their title and text, and adds them to index_. Finish
 * lets the thread empty the queue, joins it and returns the index script, while the destructor
 * sets dropping_ so that pages still queued are discarded.
 */
#include "menu/search_indexer.h"

#include <utility>

#include "menu/page_text.h"

namespace tarvolin {

SearchIndexer::SearchIndexer(unsigned fallback_code_page, unsigned link_code_page)
    : fallback_code_page_(fallback_code_page),
      link_code_page_(link_code_page),
      thread_([this] { Run(); }) {}

SearchIndexer::~SearchIndexer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
    // dropping_ makes Run return without indexing what is left, and lets any Add blocked on a full
    // queue go on.
    dropping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void SearchIndexer::Add(std::string link, std::string bytes) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Only the total before this page is checked, so one large page may push queued_bytes_ past
  // kMaxQueuedBytes.
  changed_.wait(lock, [this] { return queued_bytes_ < kMaxQueuedBytes || dropping_; });
  queued_bytes_ += bytes.size();
  queue_.push_back({std::move(link), std::move(bytes)});
  lock.unlock();
  changed_.notify_all();
}

std::string SearchIndexer::Finish() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
  index_.ReleaseLookup();  // not needed to write the script, which needs room
  return index_.Script();
}

void SearchIndexer::Run() {
  PageText text;        // reused from page to page
  std::string scratch;  // likewise, for pages that need converting
  for (;;) {
    Page page;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return !queue_.empty() || closing_; });
      // After Finish sets closing_, the loop goes on until the queue is empty.
      if (dropping_ || queue_.empty()) return;
      page = std::move(queue_.front());
      queue_.pop_front();
      queued_bytes_ -= page.bytes.size();
    }
    // Wakes an Add that is waiting for room.
    changed_.notify_all();
    ExtractPageText(page.bytes, fallback_code_page_, &text, &scratch);
    index_.AddPage(page.link, text.title, text.text, link_code_page_);
  }
}

}  // namespace tarvolin
