/*
 * Keeps one overprinted console line showing a job's progress. StyleFor is asked once per stream.
 * The setters then store the maximum, the position and the file name. A new name triggers Redraw,
 * which builds the bar, the count, the rate since construction and the name's tail. An empty name
 * erases the line, and off a terminal the setters only store.
 */
#include "cli/progress_printer.h"

#include <algorithm>
#include <cstdio>

#include "platform/terminal.h"

namespace tarvolin::cli {

namespace {

constexpr int kBarCells = 20;
constexpr const char* kGreen = "\033[32m";
constexpr const char* kReset = "\033[0m";
constexpr const char* kClearLine = "\r\033[K";

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string KeepTail(const std::string& text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  // At three bytes or fewer there is no room for text beside the marker, so only dots are
  // returned.
  if (max_bytes <= 3) return std::string(max_bytes, '.');
  std::size_t from = text.size() - (max_bytes - 3);
  while (from < text.size() && IsContinuationByte(text[from])) ++from;
  return "..." + text.substr(from);
}

ProgressPrinter::ProgressPrinter(std::FILE* out, ProgressStyle style)
    : out_(out), style_(style), start_(std::chrono::steady_clock::now()) {}

ProgressStyle ProgressPrinter::StyleFor(std::FILE* out) {
  ProgressStyle style;
  style.terminal = IsTerminal(out);
  style.width = style.terminal ? TerminalWidth(out) : 80;
  style.color = style.terminal && ColorAllowed();
  return style;
}

void ProgressPrinter::SetMaximum(int maximum) { maximum_ = std::max(maximum, 0); }

void ProgressPrinter::SetPosition(int position) { position_ = std::max(position, 0); }

void ProgressPrinter::SetCurrentFile(const std::string& text) {
  current_ = text;
  if (!style_.terminal) return;
  if (text.empty()) {
    Clear();
    return;
  }
  // Redrawing for every small file would cost more than the file itself.
  const auto now = std::chrono::steady_clock::now();
  // The first draw after a clear always happens; later ones come at most once per min_interval.
  if (shown_ && now - last_draw_ < style_.min_interval) return;
  last_draw_ = now;
  Redraw();
}

std::string ProgressPrinter::Bar(int cells) const {
  // Example: position 10 of 50 over 20 cells fills 4. The min turns a position past the maximum
  // into a full bar, and a zero maximum gives an empty one.
  const int filled = maximum_ > 0 ? std::min(cells, position_ * cells / maximum_) : 0;
  std::string bar = "[";
  if (style_.color) bar += kGreen;
  bar.append(static_cast<std::size_t>(filled), '#');
  if (style_.color) bar += kReset;
  bar.append(static_cast<std::size_t>(cells - filled), '-');
  return bar + "]";
}

void ProgressPrinter::Redraw() {
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  char figures[96];
  std::snprintf(figures, sizeof figures, " %d/%d %.1f files/s ", position_, maximum_,
                seconds > 0 ? position_ / seconds : 0.0);
  std::string line = Bar(kBarCells) + figures;
  // The colour codes take no room on the screen.
  const std::size_t visible = line.size() - (style_.color ? 9 : 0);
  const std::size_t room = static_cast<std::size_t>(std::max(style_.width - 1, 0));
  if (visible < room) line += KeepTail(current_, room - visible);
  std::fputs(kClearLine, out_);
  std::fputs(line.c_str(), out_);
  std::fflush(out_);
  shown_ = true;
}

void ProgressPrinter::Clear() {
  if (!shown_) return;
  std::fputs(kClearLine, out_);
  std::fflush(out_);
  shown_ = false;
}

}  // namespace tarvolin::cli
