#pragma once
// ProgressPrinter: shows a decoding job's progress on the console.
//
// On a terminal it keeps one line up to date by overprinting it: a bar, the
// files done of all, the rate and the file being handled, shortened to the
// terminal's width and coloured unless NO_COLOR is set. Into a pipe or a
// file it prints nothing per file, so logs stay small.
//
// Not thread safe: the console host calls it on its main thread only.

#include <chrono>
#include <cstdio>
#include <string>

namespace tarvolin::cli {

struct ProgressStyle {
  bool terminal = false;  // overprint one line; false: print nothing
  int width = 80;         // columns available
  bool color = false;
  std::chrono::milliseconds min_interval{100};  // between two redraws
};

class ProgressPrinter {
 public:
  // out is borrowed and must outlive the printer.
  ProgressPrinter(std::FILE* out, ProgressStyle style);
  // The style that suits out: a terminal or not, its width, NO_COLOR.
  static ProgressStyle StyleFor(std::FILE* out);

  void SetMaximum(int maximum);
  void SetPosition(int position);
  // Names the file being handled and redraws the line; an empty text ends
  // the display and clears the line.
  void SetCurrentFile(const std::string& text);

 private:
  void Redraw();
  void Clear();
  std::string Bar(int cells) const;

  std::FILE* out_;
  ProgressStyle style_;
  int maximum_ = 0;
  int position_ = 0;
  std::string current_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_draw_;
};

// The right end of text, at most max_bytes long, cut at the start of a
// UTF-8 character and marked with "..." when shortened.
std::string KeepTail(const std::string& text, std::size_t max_bytes);

}  // namespace tarvolin::cli
