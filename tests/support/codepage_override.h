#pragma once
// Sets the system code page for the length of a test and restores the
// previous override afterwards.

#include "platform/codepage.h"

namespace tarvolin::test {

class CodePageOverride {
 public:
  explicit CodePageOverride(unsigned code_page) { codepage::SetSystemCodePage(code_page); }
  ~CodePageOverride() { codepage::SetSystemCodePage(0); }
  CodePageOverride(const CodePageOverride&) = delete;
  CodePageOverride& operator=(const CodePageOverride&) = delete;
};

}  // namespace tarvolin::test
