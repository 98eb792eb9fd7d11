#include "search/search_indexer.h"

#include <optional>
#include <utility>

namespace tarvolin {

SearchIndexer::SearchIndexer(unsigned fallback_code_page, unsigned link_code_page)
    : fallback_code_page_(fallback_code_page),
      link_code_page_(link_code_page),
      thread_([this] { Run(); }) {}

SearchIndexer::~SearchIndexer() {
  pages_.Abort();
  if (thread_.joinable()) thread_.join();
}

std::string SearchIndexer::Add(std::string link, std::string bytes, std::uint64_t place) {
  Page page{std::move(link), std::move(bytes), place};
  const std::size_t size = page.bytes.size();
  if (!pages_.Push(std::move(page), size)) {
    // The indexing has stopped: the page's room goes straight back.
    page.bytes.clear();
    return std::move(page.bytes);
  }
  std::string spare;
  const std::lock_guard lock(spares_mutex_);
  if (!spares_.empty()) {
    spare = std::move(spares_.back());
    spares_.pop_back();
    spare_bytes_ -= spare.capacity();
  }
  return spare;
}

std::string SearchIndexer::Finish() {
  pages_.Close();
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
    // Finish throws it, to be reported as the index's failure. The pages
    // queued are dropped and a waiting producer is let go.
    failure_ = std::current_exception();
    pages_.Abort();
  }
}

void SearchIndexer::IndexPages() {
  while (std::optional<Page> page = pages_.Pop()) {
    index_.AddPageMarkup(page->link, page->bytes, fallback_code_page_, link_code_page_,
                         page->place);
    page->bytes.clear();
    KeepSpare(std::move(page->bytes));
  }
}

void SearchIndexer::KeepSpare(std::string bytes) {
  const std::lock_guard lock(spares_mutex_);
  if (spare_bytes_ + bytes.capacity() <= kMaxSpareBytes) {
    spare_bytes_ += bytes.capacity();
    spares_.push_back(std::move(bytes));
  }
}

}  // namespace tarvolin
