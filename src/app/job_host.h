#pragma once
// JobHost: everything a decoding job needs from the program that runs it.
//
// A job never touches a window or the console directly; it asks its host.
// The window program implements this with its widgets, the console front end
// with the terminal, and the tests with a recorder.
//
// Threads: Synchronize, PublishProgress, CancelRequested and JobEnded are
// called on the job's worker thread. Every other call is made on the host's main thread,
// from inside a function that the worker handed over with Synchronize (or by
// the job's constructor and destructor, which run on the main thread).
//
// Lifetime: the host must outlive every job that uses it.

#include <functional>
#include <string>

namespace tarvolin {

enum class MessageKind { kInformation, kError };
enum class CursorKind { kDefault, kHourglass };

// A message of the job with what it has to say beneath its text. Texts are
// in the system code page.
struct JobMessage {
  MessageKind kind = MessageKind::kInformation;
  std::string caption;
  std::string text;         // the message itself ("保存为12 个文件")
  std::string informative;  // beneath it: why, in the interface's language; may be empty
  std::string details;      // every failure with its whole reason, to look at closely; may be empty
  std::string whole;        // all of it in one text, for a host that shows only one
};

class JobHost {
 public:
  virtual ~JobHost() = default;

  // --- main thread only ---
  // The progress bar: its position and its maximum (its minimum is 0).
  virtual void SetProgress(int position) = 0;
  virtual void SetProgressMax(int maximum) = 0;
  // The text that names the internal file being handled; empty clears it.
  virtual void SetCurrentFile(const std::string& text) = 0;
  // The window's busy flag: set while a job runs.
  virtual void SetBusy(bool busy) = 0;
  // False when the program was started to decode one file from its command
  // line; the job then ends the program instead of showing its result.
  virtual bool Interactive() const = 0;
  // A modal message with an OK button; returns when it has been closed.
  // Texts are in the system code page.
  virtual void ShowMessage(MessageKind kind, const std::string& caption,
                           const std::string& text) = 0;
  // The same for a message with more beneath its text. A host that has no
  // room for more shows the whole text, as this default does.
  virtual void ShowJobMessage(const JobMessage& message) {
    ShowMessage(message.kind, message.caption, message.whole);
  }
  // Opens a document with the system's default handler; fire and forget.
  virtual void OpenDocument(const std::string& path) = 0;
  // Asks the program to end once the current call has returned.
  virtual void Terminate() = 0;
  virtual void SetCursor(CursorKind cursor) = 0;

  // --- worker thread ---
  // Runs fn on the main thread and waits until it has returned. An exception
  // thrown by fn is thrown again here. Throws HandOverClosed
  // (app/hand_over_queue.h) when the host can no longer run anything (for
  // example while its window closes); the job takes that as a request to
  // stop, not as a failure.
  virtual void Synchronize(const std::function<void()>& fn) = 0;
  // The extraction has reached entry `position`, named current_file. The
  // host shows it with SetProgress and SetCurrentFile on its main thread.
  // This default hands both over for every entry and waits; a host that
  // shows progress at its own pace (a terminal line a few times a second, a
  // bar on a timer) may instead keep the latest and return at once. The ends
  // of the job still hand over their final state (position 0, no file, the
  // messages), so what a host shows last is the same either way.
  virtual void PublishProgress(int position, const std::string& current_file) {
    Synchronize([&] {
      SetProgress(position);
      SetCurrentFile(current_file);
    });
  }
  // True once the user asked to stop; checked between entries.
  virtual bool CancelRequested() const = 0;
  // The worker's last call: nothing of the job runs after it but the end of
  // its thread.
  virtual void JobEnded() {}
};

}  // namespace tarvolin
