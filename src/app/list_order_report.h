#pragma once
// ListOrderReport: the entries of a job's list told in list order while the
// job handles them in another one, so the host shows the files, and the job
// names the failures, in the order of the list. An entry is shown as it is
// handled when every entry listed before it has been told (as in a job that
// goes in list order), else once it and all those are done; its failure is
// told once it and all those are done.
//
// Memory: a flag per entry and the failures not yet told.
// Not thread safe: the job's worker thread alone uses it.

#include <cstddef>
#include <map>
#include <optional>
#include <vector>

#include "app/job_messages.h"

namespace tarvolin {

class ListOrderReport {
 public:
  explicit ListOrderReport(std::size_t count) : done_(count, false) {}

  // Whether entry `index`, about to be handled, is to be shown now: every
  // entry listed before it has been told. It then counts as shown.
  bool ShowsNow(std::size_t index);
  // Entry `index` is done; failure says why it was not written, if it was
  // not.
  void Done(std::size_t index, std::optional<FailedEntry> failure);
  // The next entry to tell, its failure moved into `failure` (empty when it
  // was written); shown says whether ShowsNow showed it already. False while
  // that entry is not done, or once every one is told.
  bool Next(std::size_t& index, bool& shown, std::optional<FailedEntry>& failure);
  // For a job that stops early: the failures of the entries done but not
  // yet told, in list order; they count as told.
  std::vector<FailedEntry> TakeFailuresLeft();

 private:
  std::vector<bool> done_;
  std::map<std::size_t, FailedEntry> failures_;  // of entries done, not yet told
  std::size_t next_ = 0;                         // the first entry not yet told
  bool next_shown_ = false;                      // ShowsNow showed it
};

}  // namespace tarvolin
