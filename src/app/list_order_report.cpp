/*
 * Done records entries as they finish, in any order. Next hands them out strictly from next_
 * upward and stops at the first entry not yet done. Each stored failure is moved out exactly once.
 */
#include "app/list_order_report.h"

#include <utility>

namespace tarvolin {

void ListOrderReport::Done(std::size_t index, std::optional<FailedEntry> failure) {
  // at() throws std::out_of_range for an index past the count given at construction.
  done_.at(index) = true;
  if (failure) failures_.emplace(index, std::move(*failure));
}

bool ListOrderReport::ShowsNow(std::size_t index) {
  if (index != next_) return false;
  next_shown_ = true;
  return true;
}

bool ListOrderReport::Next(std::size_t& index, bool& shown, std::optional<FailedEntry>& failure) {
  if (next_ >= done_.size() || !done_[next_]) return false;
  index = next_++;
  // The flag is reset so that it covers only the entry now being told.
  shown = std::exchange(next_shown_, false);
  failure.reset();
  if (const auto it = failures_.find(index); it != failures_.end()) {
    failure = std::move(it->second);
    failures_.erase(it);
  }
  return true;
}

std::vector<FailedEntry> ListOrderReport::TakeFailuresLeft() {
  std::vector<FailedEntry> left;
  // The map is ordered by index, so the failures come out in list order.
  for (auto& [index, failure] : failures_) left.push_back(std::move(failure));
  failures_.clear();
  next_ = done_.size();
  return left;
}

}  // namespace tarvolin
