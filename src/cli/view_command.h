#pragma once
// "--view FILE": the help file's reading copy, made or found in the cache,
// opened in the default browser. "--view --clear": the cache emptied.

#include <string>
#include <vector>

namespace tarvolin::cli {

// args: the help file, or "--clear". Returns the exit status: 0 the copy is
// there (its page named on standard output), 1 some entries failed (the copy
// is opened all the same) or the job failed, 2 the help file or the cache
// cannot be used.
int RunView(const std::vector<std::string>& args);

}  // namespace tarvolin::cli
