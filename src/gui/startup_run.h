#pragma once
// StartupRun: what the window program does with its command line at
// start-up, apart from the window itself.
//
//   tarvolin [-menu] FILE [TARGET]   decode FILE, then end the program with
//                                    the job's status (the console's lines
//                                    on standard output and error);
//   tarvolin --open FILE             only open FILE in the window;
//   tarvolin                         nothing: the window is for the user.
//
// The run begins once the window has first been shown (Run), or before
// that when the job can begin at once (StartEarly): the file opens without
// a word to say and no menu is asked for. A file that is missing or cannot
// be opened leaves the window for the user, and a console user learns why.
//
// Ownership: borrows the window through StartupWindow's functions, which
// must outlive the run. Threads: main thread only.

#include <functional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/decode_job.h"
#include "app/error_printer.h"
#include "app/job_host.h"
#include "storage/help_file_reader.h"

namespace tarvolin {
class ChmReader;
}

namespace tarvolin::gui {

// The window program's lines on standard error, "tarvolin: TEXT".
inline constexpr ErrorPrinter kErrors("tarvolin");

// The window's pages that a run leaves in front.
enum class StartupPage { kOpen, kDecode };

// What a run needs of the window.
struct StartupWindow {
  // Opens a help file; says why in a box when say_why. False when no file is
  // there or it could not be opened.
  std::function<bool(const std::string& file, bool say_why, ReadPlan plan)> open_help_file;
  // Why the last opening failed, as the reader said; empty when it did not.
  std::function<std::string()> last_open_error;
  // "Can't read CHM format." in a box, with the file and why beneath.
  std::function<void(const std::string& file, const std::string& why)> show_open_error;
  std::function<void(StartupPage page)> show_page;
  std::function<bool()> create_menu;
  std::function<void(bool create_menu)> set_create_menu;
  std::function<std::string()> output_folder;
  std::function<void(const std::string& folder)> set_output_folder;
  // Starts the decoding job; busy() is true while it runs.
  std::function<void(const std::string& output_dir, bool create_menu)> start_job;
  std::function<bool()> busy;
  // The window has been closed.
  std::function<bool()> closed;
};

class StartupRun {
 public:
  enum class State {
    kNone,      // nothing asked: the window is for the user
    kWaiting,   // asked; begins once the window has first been shown
    kOpening,   // opening the help file to decode (closing the window fails the run)
    kDecoding,  // its job runs; the job's end ends the program
    kNoJob,     // no job could start (its message was shown); the window stays
    kEnded,     // the job has ended the program
    kLeft,      // the file was only opened, or could not be: the window is the user's
  };

  // params: the command line after the program's own path, in the system
  // code page.
  StartupRun(std::vector<std::string> params, StartupWindow window);

  // Opens file instead of decoding (tarvolin --open FILE); call before Run.
  void OpenAtStart(std::string file);
  // Begins the decoding now, before the window is first shown, where it can
  // (see above); otherwise leaves it to Run. Call once, before the show.
  void StartEarly();
  // The run, once the window has first been shown; nothing when it has
  // begun already.
  void Run();
  // True once the run has begun: at the window's first show, only one begun
  // early has.
  bool Begun() const { return state_ != State::kNone && state_ != State::kWaiting; }

  State CurrentState() const { return state_; }
  // False from the moment the run starts its job: messages then go to the
  // console too, and the job's end ends the program.
  bool Interactive() const;
  // True while closing the window fails the run: its help file is being
  // opened, or its job runs.
  bool Running() const { return state_ == State::kOpening || state_ == State::kDecoding; }

  // A job message, as the console shows it; only while not Interactive.
  void PrintMessage(const JobMessage& message) const;
  // The job has ended the program: what a console user reads at the end, as
  // the console program prints it.
  void PrintEnd(const DecodeJob* job, const ChmReader* reader);
  // The window was closed during the run's job (or its opening), which has
  // stopped: what it wrote, as the console says when it is interrupted.
  void PrintInterrupted(const DecodeJob* job, const ChmReader* reader) const;

 private:
  // A help file named at start: true when it opened. One that is missing or
  // cannot be opened leaves the window for the user, and is named on
  // standard error.
  bool OpenNamed(const std::string& file);
  // The part of the decoding run that follows the opening of its help file.
  void StartJob(const CommandLineRun& run);

  std::vector<std::string> params_;
  std::string open_file_;  // the file of --open, when it was asked
  StartupWindow window_;
  State state_ = State::kNone;
};

}  // namespace tarvolin::gui
