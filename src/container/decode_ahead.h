#pragma once
// DecodeAhead: while a reader goes through a compressed section in order,
// the reset intervals after the one it reads are decoded on a helper thread,
// and a reader that would wait for one of them decodes the next free one
// itself meanwhile. Reset intervals decode independently, so both cores
// decode while the reader copies and writes; at most `ahead` intervals
// (kAhead or fewer) are decoded ahead, so memory stays bounded by the span
// cache.
//
// Reads out of order (a contents file, one entry looked at) start nothing.
// A reader that knows all it will read can say so (Plan); the helper then
// decodes exactly that, in that order, also where it goes backwards.
//
// Ownership: owns its helper thread, started at the first read in order and
// stopped and joined by the destructor. The decode function must stay valid
// until then. Thread safety: Want may be called from any thread at once.
//
// Failures: a decode that fails on the helper is dropped (the reader of that
// interval decodes it itself and meets the failure there). Anything else that
// fails on the helper (memory for its bookkeeping) stops the helper and is
// thrown to the next reader from Want, never out of the thread.

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace tarvolin {

class ProcessorSet;

class DecodeAhead {
 public:
  static constexpr std::uint64_t kAhead = 4;
  // How many planned intervals past the run ahead a read may skip and
  // still count as following the plan.
  static constexpr std::size_t kPlanSlack = 16;

  // decode(k) decodes interval k into the cache unless it is there; it may
  // throw (a damaged interval), which is ignored here: the reader meets the
  // failure again when it decodes that interval itself.
  // ahead: how many intervals past the one read may be decoded (0: none,
  // and no helper thread is started).
  DecodeAhead(std::uint64_t interval_count, std::function<void(std::uint64_t)> decode,
              std::uint64_t ahead = kAhead);
  ~DecodeAhead();
  DecodeAhead(const DecodeAhead&) = delete;
  DecodeAhead& operator=(const DecodeAhead&) = delete;

  // A reader is about to read interval k. Returns once k is not being
  // decoded ahead any more (it is then in the cache, unless that decode
  // failed or the cache dropped it); decodes intervals ahead meanwhile.
  // Throws what stopped the helper, once; the reader may go on reading.
  void Want(std::uint64_t k);

  // The reader announces that it will read every interval in order from the
  // first: the helper starts on them now, while the reader still prepares
  // (a job that walks the help file's directory before its first read).
  void StartAtFirst();

  // The reader announces every interval it will read, in the order it will
  // read them (an interval that several reads in a row take, once). From
  // then on the helper decodes the next `ahead` of them past the reader's
  // place in the plan, whatever their order, and nothing else; reads that
  // are not next in the plan (a contents file looked at meanwhile) leave it
  // where it is.
  // hold(k, true) asks the cache to keep interval k, which the plan reads
  // again later, until hold(k, false) after its last read: then a step back
  // decodes nothing. At most max_held intervals are held at once (memory
  // stays bounded; beyond that a step back decodes again).
  // done(k) says that the reader has passed interval k for the last time in
  // the plan: nothing planned reads it again, so its memory may serve the
  // next decode at once. hold and done are called with this object's lock
  // held, and must not call back into it.
  using HoldFunction = std::function<void(std::uint64_t, bool)>;
  using DoneFunction = std::function<void(std::uint64_t)>;
  void Plan(std::vector<std::uint64_t> intervals, HoldFunction hold = nullptr,
            std::size_t max_held = 0, DoneFunction done = nullptr);
  // The reader is done with the plan: every interval it holds is let go of.
  void EndPlan();

  // How many intervals past the one read may be decoded; 0: none at all.
  std::uint64_t ahead() const { return ahead_; }

 private:
  // The helper's loop; `allowed`: the processors it may run on, once it
  // has started apart from the reader.
  void Run(const ProcessorSet& allowed);
  void StartOrWakeHelperLocked();
  // Moves the reader's place in the plan to k when k is next in it.
  void FollowPlanLocked(std::uint64_t k);
  void HoldLocked(std::uint64_t k, bool hold);
  void ReleaseAllLocked();
  // The next interval to decode ahead, marked as taken; false when none.
  bool TakeLocked(std::uint64_t& k);
  void DecodeUnlocked(std::unique_lock<std::mutex>& lock, std::uint64_t k);

  const std::uint64_t count_;
  const std::uint64_t ahead_;
  const std::function<void(std::uint64_t)> decode_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool in_order_ = false;            // the last two reads were of neighbouring intervals
  std::uint64_t last_ = UINT64_MAX;  // the interval last wanted
  std::uint64_t next_ = 0;           // the first interval not yet taken for decoding ahead
  std::vector<std::uint64_t> plan_;  // empty: no plan, the run ahead follows the reads
  std::size_t plan_read_ = 0;        // plan entries the reader has reached
  std::size_t plan_next_ = 0;        // the first plan entry not yet taken for decoding ahead
  std::vector<bool> read_again_;     // per plan entry: its interval comes again later
  HoldFunction hold_;
  DoneFunction done_;
  std::size_t max_held_ = 0;
  std::set<std::uint64_t> held_;
  // Intervals decoded ahead without a plan, the first few of them.
  static constexpr std::size_t kUnplannedKept = 2 * kAhead;
  std::set<std::uint64_t> unplanned_;
  std::set<std::uint64_t> in_flight_;
  bool stopping_ = false;
  std::exception_ptr helper_failure_;  // not yet thrown to a reader
  bool helper_failed_ = false;         // no helper is started again
  std::thread helper_;
};

}  // namespace tarvolin
