#pragma once
// OleCheck, as the structured-storage callers use it: turns a failing result
// code into the component's error. The tests use it to raise errors of any
// code; the program itself never holds a bare failing code.

#include <string>

#include "container/container_error.h"

namespace tarvolin {

// Throws StorageError when hr has its top bit set.
inline void OleCheck(HRESULT hr, const std::string& what) {
  if (Failed(hr)) throw StorageError(hr, what);
}

}  // namespace tarvolin
