#pragma once
// The error type of the LZX decoder: every malformed stream ends in one, with
// a short text saying what was wrong ("block header: invalid block type 5").

#include <stdexcept>

namespace tarvolin {

class LzxError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace tarvolin
