#include "container/decode_ahead.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "platform/processor_count.h"

namespace tarvolin {

DecodeAhead::DecodeAhead(std::uint64_t interval_count, std::function<void(std::uint64_t)> decode,
                         std::uint64_t ahead)
    : count_(interval_count), ahead_(ahead), decode_(std::move(decode)) {}

DecodeAhead::~DecodeAhead() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    ReleaseAllLocked();
  }
  changed_.notify_all();
  if (helper_.joinable()) helper_.join();
}

void DecodeAhead::Want(std::uint64_t k) {
  std::unique_lock lock(mutex_);
  const bool in_order = last_ != UINT64_MAX && (k == last_ || k == last_ + 1);
  // Many reads of one interval (its small files) tell the helper nothing new.
  if (k != last_ && !plan_.empty()) {
    last_ = k;
    FollowPlanLocked(k);
  } else if (k != last_) {
    in_order_ = in_order;
    last_ = k;
    // A jump starts the run ahead again from here.
    if (!in_order_ || next_ <= k) next_ = k + 1;
    if (in_order_) StartOrWakeHelperLocked();
  }
  if (helper_failure_) std::rethrow_exception(std::exchange(helper_failure_, nullptr));
  // Rather than wait for k, decode what comes after it.
  while (in_flight_.count(k) != 0) {
    std::uint64_t other = 0;
    if (TakeLocked(other)) {
      DecodeUnlocked(lock, other);
    } else {
      changed_.wait(lock);
    }
  }
}

void DecodeAhead::StartAtFirst() {
  std::lock_guard lock(mutex_);
  // Reading has begun (Want leads from here), or nothing is decoded ahead.
  if (last_ != UINT64_MAX || count_ == 0 || ahead_ == 0) return;
  // As if the first interval had been read in order, except that it is
  // decoded ahead too.
  last_ = 0;
  next_ = 0;
  in_order_ = true;
  StartOrWakeHelperLocked();
}

void DecodeAhead::Plan(std::vector<std::uint64_t> intervals, HoldFunction hold,
                       std::size_t max_held, DoneFunction done) {
  std::lock_guard lock(mutex_);
  ReleaseAllLocked();
  // Marked from the end: an interval seen later in the plan is read again.
  std::vector<bool> again(intervals.size(), false);
  std::set<std::uint64_t> later;
  for (std::size_t i = intervals.size(); i-- > 0;) again[i] = !later.insert(intervals[i]).second;
  plan_ = std::move(intervals);
  read_again_ = std::move(again);
  hold_ = std::move(hold);
  done_ = std::move(done);
  max_held_ = hold_ ? max_held : 0;
  plan_read_ = 0;
  plan_next_ = 0;
  // Intervals decoded ahead before the plan came (from the first, while the
  // reader still prepared) are kept until the plan reads them.
  for (std::size_t i = 0; i < plan_.size() && !unplanned_.empty(); ++i) {
    if (unplanned_.erase(plan_[i]) != 0) HoldLocked(plan_[i], true);
  }
  unplanned_.clear();
  // What was decoded ahead before is in the cache: taking it again costs a
  // lookup, not a decode.
  if (!plan_.empty()) StartOrWakeHelperLocked();
}

void DecodeAhead::EndPlan() {
  std::lock_guard lock(mutex_);
  ReleaseAllLocked();
  plan_.clear();
  read_again_.clear();
  hold_ = nullptr;
  done_ = nullptr;
  max_held_ = 0;
}

void DecodeAhead::FollowPlanLocked(std::uint64_t k) {
  // The reader reads the plan's next interval, or one a little further when
  // reads failed or were left out.
  const std::size_t end = std::min(plan_.size(), plan_read_ + ahead_ + kPlanSlack);
  std::size_t found = end;
  for (std::size_t i = plan_read_; i < end && found == end; ++i)
    if (plan_[i] == k) found = i;
  if (found == end) return;
  // The previous interval and the skipped ones are behind the reader: what
  // is not read again is let go of, and done with, what is, kept.
  for (std::size_t i = plan_read_ == 0 ? 0 : plan_read_ - 1; i <= found; ++i) {
    if (read_again_[i]) {
      HoldLocked(plan_[i], true);
    } else if (i < found && plan_[i] != k) {
      HoldLocked(plan_[i], false);
      if (done_) done_(plan_[i]);
    }
  }
  plan_read_ = found + 1;
  plan_next_ = std::max(plan_next_, plan_read_);
  StartOrWakeHelperLocked();
}

void DecodeAhead::HoldLocked(std::uint64_t k, bool hold) {
  if (!hold_) return;
  if (hold) {
    if (held_.count(k) != 0 || held_.size() >= max_held_) return;
    held_.insert(k);  // first: when the set cannot grow, nothing is held
    hold_(k, true);
  } else if (held_.erase(k) != 0) {
    hold_(k, false);
  }
}

void DecodeAhead::ReleaseAllLocked() {
  if (hold_)
    for (const std::uint64_t k : held_) hold_(k, false);
  held_.clear();
}

void DecodeAhead::StartOrWakeHelperLocked() {
  // With no room ahead a helper would find nothing to do.
  if (ahead_ != 0 && !helper_.joinable() && !stopping_ && !helper_failed_) {
    try {
      // Started on another processor than the reader's, then free to go
      // anywhere again: it widens its set once it runs, which is after
      // this, as it first takes the lock held here.
      const ProcessorSet allowed = ProcessorSet::OfCallingThread();
      helper_ = std::thread([this, allowed] { Run(allowed); });
      allowed.Without(CurrentProcessor()).ApplyTo(helper_);
    } catch (const std::system_error&) {
      // No thread to spare: the reader still decodes ahead while it waits.
    }
  }
  changed_.notify_all();
}

bool DecodeAhead::TakeLocked(std::uint64_t& k) {
  if (!plan_.empty()) {
    while (!stopping_ && plan_next_ < plan_.size() && plan_next_ < plan_read_ + ahead_) {
      const std::uint64_t next = plan_[plan_next_];
      // Also passed over: the interval the reader is on, and those taken
      // since: it is decoding or holding them (a short step back in the
      // list comes again to an interval it just read).
      bool taken = next >= count_ || in_flight_.count(next) != 0;
      for (std::size_t i = plan_read_ == 0 ? 0 : plan_read_ - 1; i < plan_next_ && !taken; ++i)
        taken = plan_[i] == next;
      if (taken) {
        ++plan_next_;
        continue;
      }
      in_flight_.insert(next);
      ++plan_next_;
      k = next;
      return true;
    }
    return false;
  }
  if (!in_order_ || stopping_ || next_ >= count_ || next_ > last_ + ahead_) return false;
  // Marked first: when the set cannot grow, nothing was taken.
  in_flight_.insert(next_);
  if (unplanned_.size() < kUnplannedKept) unplanned_.insert(next_);
  k = next_++;
  return true;
}

void DecodeAhead::DecodeUnlocked(std::unique_lock<std::mutex>& lock, std::uint64_t k) {
  lock.unlock();
  try {
    decode_(k);
  } catch (...) {
    // Met again by the reader of interval k, who decodes it itself.
  }
  lock.lock();
  in_flight_.erase(k);
  changed_.notify_all();
}

void DecodeAhead::Run(const ProcessorSet& allowed) {
  std::unique_lock lock(mutex_);
  allowed.ApplyToCallingThread();
  try {
    while (!stopping_) {
      std::uint64_t k = 0;
      if (TakeLocked(k)) {
        DecodeUnlocked(lock, k);
      } else {
        changed_.wait(lock);
      }
    }
  } catch (...) {
    // An exception must not leave the thread (that would end the program);
    // the readers decode on by themselves and the first one hears of it.
    // The lock is held again here: DecodeUnlocked throws nothing between
    // unlocking and locking.
    helper_failure_ = std::current_exception();
    helper_failed_ = true;
    changed_.notify_all();
  }
}

}  // namespace tarvolin
