#include "app/decode_job.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>

#include "app/hand_over_queue.h"
#include "app/job_paths.h"
#include "app/recording_host.h"
#include "assets/resources.h"
#include "menu/frameset.h"
#include "support/chm_writer.h"
#include "support/codepage_override.h"
#include "support/fixture_content.h"
#include "support/scratch_mount.h"
#include "support/temp_dir.h"
#include "support/working_folder.h"

namespace tarvolin {
namespace {

namespace fs = std::filesystem;
using test::RecordingHost;

std::string FixturePath(const std::string& name) {
  return std::string(TARVOLIN_TEST_DATA) + "/chm/" + name + ".chm";
}

// The files of a compiled fixture: path below the base folder and content.
std::vector<test::FixtureFile> FixtureSources(const std::string& name) {
  if (name == "large" || name == "many") return test::GeneratedFixtureFiles(name);
  const fs::path folder = fs::path(TARVOLIN_TEST_DATA) / "chm-src" / name;
  std::ifstream project(folder / (name + ".hhp"));
  std::vector<test::FixtureFile> files;
  bool in_files = false;
  for (std::string line; std::getline(project, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.front() == '[') {
      in_files = line == "[FILES]";
    } else if (in_files && !line.empty()) {
      files.push_back({line, test::ReadFileBytes(folder / line)});
    }
  }
  return files;
}

struct JobResult {
  JobOutcome outcome;
  std::size_t written;
  std::vector<FailedEntry> failures;
  std::string error_reason;
  int exit_status;
};

JobResult RunJob(std::shared_ptr<ChmReader> reader, const std::string& output_dir, bool menu,
                 RecordingHost& host) {
  DecodeJob job(std::move(reader), output_dir, menu, host);
  host.Run();
  job.WaitFor();
  return {job.Outcome(), job.Written(), job.Failures(), job.ErrorReason(), job.ExitStatus()};
}

std::vector<std::string> FailedNames(const JobResult& result) {
  std::vector<std::string> names;
  for (const FailedEntry& failure : result.failures) names.push_back(failure.name);
  return names;
}

// Every regular file below folder, relative to it, sorted.
std::vector<std::string> FilesBelow(const fs::path& folder) {
  std::vector<std::string> files;
  for (const auto& item : fs::recursive_directory_iterator(folder)) {
    if (item.is_regular_file()) files.push_back(fs::relative(item.path(), folder).string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string ResourceText(int number) {
  const auto bytes = FindResource(number);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

struct ExtractCase {
  std::string fixture;
  bool trailing_separator;
};

TEST(DecodeJobTest, EveryFileByteForByteBelowTheBaseFolder) {
  const ExtractCase cases[] = {{"sitemap", false}, {"nested", true}, {"cjk", false},
                               {"sizes", true},    {"large", false}, {"many", false}};
  for (const ExtractCase& c : cases) {
    SCOPED_TRACE(c.fixture);
    test::TempDir dir;
    auto reader = std::make_shared<ChmReader>(FixturePath(c.fixture));
    RecordingHost host(false);
    const std::string output = dir.path().string() + (c.trailing_separator ? "/" : "");
    const JobResult result = RunJob(reader, output, false, host);

    EXPECT_EQ(result.outcome, JobOutcome::kCompleted);
    EXPECT_EQ(result.failures.size(), 0u);
    EXPECT_EQ(result.written, reader->Files().size());
    EXPECT_EQ(result.exit_status, 0);
    const fs::path base = dir / c.fixture;
    for (const test::FixtureFile& source : FixtureSources(c.fixture)) {
      ASSERT_TRUE(fs::is_regular_file(base / source.path)) << source.path;
      EXPECT_TRUE(test::ReadFileBytes(base / source.path) == source.bytes) << source.path;
    }
    // The help file's own bookkeeping files are extracted too.
    EXPECT_TRUE(fs::is_regular_file(base / "#SYSTEM"));
    EXPECT_EQ(FilesBelow(base).size(), reader->Files().size());
  }
}

TEST(DecodeJobTest, NamesTheSystemCodePageCannotHoldAreStillReadAndWritten) {
  // Code page 1252 holds none of the fixture's Chinese names: they are
  // listed and written with "?" for each character, and each is read
  // through the entry the walk found, not looked up again by that name.
  test::CodePageOverride western(1252);
  test::TempDir dir;
  auto reader = std::make_shared<ChmReader>(FixturePath("cjk"));
  RecordingHost host(false);
  const JobResult result = RunJob(reader, dir.path().string(), false, host);
  EXPECT_EQ(FailedNames(result), std::vector<std::string>{});
  EXPECT_EQ(result.written, reader->Files().size());
  std::string source;
  for (const test::FixtureFile& file : FixtureSources("cjk")) {
    if (file.path == "第一章.htm") source = file.bytes;
  }
  ASSERT_FALSE(source.empty());
  EXPECT_EQ(test::ReadFileBytes(dir / "cjk" / "???.htm"), source);
}

// What a host was asked, read by the rules the job keeps rather than by the
// exact order of its calls.
class HostLog {
 public:
  explicit HostLog(const std::vector<std::string>& calls) : calls_(calls) {}

  // Index of the first or last call that equals (or, for the *Starting
  // forms, begins with) text; npos when there is none.
  std::size_t First(const std::string& call) const { return Find(call, false, false); }
  std::size_t Last(const std::string& call) const { return Find(call, false, true); }
  std::size_t LastStarting(const std::string& prefix) const { return Find(prefix, true, true); }
  std::size_t Count(const std::string& call) const {
    return static_cast<std::size_t>(std::count(calls_.begin(), calls_.end(), call));
  }
  // The rest of every call that begins with prefix, in order.
  std::vector<std::string> After(const std::string& prefix) const {
    std::vector<std::string> rests;
    for (const std::string& call : calls_) {
      if (call.rfind(prefix, 0) == 0) rests.push_back(call.substr(prefix.size()));
    }
    return rests;
  }
  // The internal files shown, in order (the cleared text left out).
  std::vector<std::string> FilesShown() const {
    std::vector<std::string> files = After("file ");
    files.erase(std::remove(files.begin(), files.end(), std::string()), files.end());
    return files;
  }
  // What the bar and the label show once the job is over: position 0 and no
  // file, whatever was shown before.
  bool EndsCleared() const {
    const std::size_t progress = LastStarting("progress ");
    const std::size_t file = LastStarting("file ");
    return progress != kNone && calls_[progress] == "progress 0" && file != kNone &&
           calls_[file] == "file ";
  }
  // Busy was set before anything else and is clear at the end.
  bool BusyFromStartToEnd() const {
    return !calls_.empty() && calls_.front() == "busy 1" &&
           calls_[LastStarting("busy ")] == "busy 0";
  }

  static constexpr std::size_t kNone = std::string::npos;

 private:
  std::size_t Find(const std::string& text, bool prefix, bool last) const {
    std::size_t found = kNone;
    for (std::size_t i = 0; i < calls_.size(); ++i) {
      const bool match = prefix ? calls_[i].rfind(text, 0) == 0 : calls_[i] == text;
      if (!match) continue;
      found = i;
      if (!last) break;
    }
    return found;
  }

  const std::vector<std::string>& calls_;
};

TEST(DecodeJobTest, ACommandLineRunShowsEveryEntryAndEndsTheProgramSilently) {
  test::TempDir dir;
  auto reader = std::make_shared<ChmReader>(FixturePath("sizes"));
  RecordingHost host(false);
  RunJob(reader, dir.path().string(), false, host);
  const HostLog log(host.calls);
  SCOPED_TRACE(::testing::PrintToString(host.calls));

  EXPECT_TRUE(log.BusyFromStartToEnd());
  EXPECT_EQ(log.FilesShown(), reader->Files());
  EXPECT_TRUE(log.EndsCleared());
  // The end asks the program to stop, after the last entry, and shows nothing.
  EXPECT_EQ(log.Count("terminate"), 1u);
  EXPECT_GT(log.First("terminate"), log.Last("file " + reader->Files().back()));
  EXPECT_TRUE(log.After("message ").empty());
  EXPECT_TRUE(log.After("open ").empty());
}

// Entries whose bytes lie in another order than their names': the job
// writes them in the order of their bytes, yet shows the files and names the
// failures in list order, and where entries meet on disk (a file where
// another needs a folder) the folder ends as list order leaves it.
TEST(DecodeJobTest, EntriesStoredInAnotherOrderAreShownAndReportedInListOrder) {
  test::TempDir dir;
  constexpr std::uint64_t kSize = 3000;
  constexpr int kPlaces = 10;
  std::string content(kSize * kPlaces, '\0');
  for (std::size_t k = 0; k < content.size(); ++k)
    content[k] = static_cast<char>('a' + (k * 7 + k / 13) % 26);
  test::ChmWriter writer;
  writer.AddFile("/#SYSTEM", test::SystemFile({{3, std::string("T\0", 2)}}),
                 test::Section::Uncompressed);
  writer.AddFile("/~all", content);
  // Places: the even files first, then the odd ones.
  std::map<std::string, std::uint64_t> place;
  for (int i = 0; i < 8; ++i) place["/f" + std::to_string(i) + ".htm"] = i % 2 * 4 + i / 2;
  place["/m/x.htm"] = 8;  // before "/m" in the bytes, after it in the list
  place["/m"] = 9;
  for (const auto& [name, at] : place)
    writer.AddRawEntry(name, test::Section::Compressed, at * kSize, kSize);
  // Beyond the section: both fail, the one listed later first in the bytes.
  writer.AddRawEntry("/b.htm", test::Section::Compressed, 1u << 30, 10);
  writer.AddRawEntry("/e.htm", test::Section::Compressed, 1u << 28, 10);
  test::WriteFileBytes(dir / "t.chm", writer.Build());
  auto reader = std::make_shared<ChmReader>((dir / "t.chm").string());
  RecordingHost host(false);
  const JobResult result = RunJob(reader, (dir / "out").string(), false, host);
  const HostLog log(host.calls);
  SCOPED_TRACE(::testing::PrintToString(host.calls));

  EXPECT_EQ(result.outcome, JobOutcome::kCompleted);
  EXPECT_EQ(log.FilesShown(), reader->Files());
  EXPECT_EQ(FailedNames(result), (std::vector<std::string>{"\\b.htm", "\\e.htm", "\\m\\x.htm"}));
  EXPECT_EQ(result.written, reader->Files().size() - 3);
  const fs::path out = dir / "out" / "t";
  for (const auto& [name, at] : place) {
    if (name == "/m/x.htm") continue;
    EXPECT_EQ(test::ReadFileBytes(out / name.substr(1)), content.substr(at * kSize, kSize)) << name;
  }
  EXPECT_EQ(test::ReadFileBytes(out / "~all"), content);
}

TEST(DecodeJobTest, AnInteractiveRunWithMenuShowsTheResultThenOpensTheMenu) {
  test::TempDir dir;
  auto reader = std::make_shared<ChmReader>(FixturePath("sitemap"));
  RecordingHost host(true);
  RunJob(reader, dir.path().string(), true, host);
  const HostLog log(host.calls);
  SCOPED_TRACE(::testing::PrintToString(host.calls));

  EXPECT_TRUE(log.BusyFromStartToEnd());
  EXPECT_EQ(log.FilesShown(), reader->Files());
  EXPECT_TRUE(log.EndsCleared());
  // The hourglass covers the menu step and is gone before the first entry.
  const std::size_t first_entry = log.First("file " + reader->Files().front());
  EXPECT_LT(log.First("cursor hourglass"), log.Last("cursor default"));
  EXPECT_LT(log.Last("cursor default"), first_entry);
  // One result message, while the window is no longer busy; the menu opens
  // once it has been closed; the program goes on.
  const std::string message =
      "message Information|完成.|保存为" + std::to_string(reader->Files().size()) + " 个文件";
  EXPECT_EQ(log.After("message "), std::vector<std::string>{message.substr(8)});
  EXPECT_LT(log.First("busy 0"), log.First(message));
  EXPECT_LT(log.First(message), log.First("open " + (dir / "sitemap.html").string()));
  EXPECT_EQ(log.After("open ").size(), 1u);
  EXPECT_EQ(log.Count("terminate"), 0u);
}

TEST(DecodeJobTest, MenuFilesBesideTheExtractedPages) {
  test::TempDir dir;
  auto reader = std::make_shared<ChmReader>(FixturePath("sitemap"));
  RecordingHost host(false);
  ASSERT_EQ(RunJob(reader, dir.path().string(), true, host).exit_status, 0);

  const fs::path base = dir / "sitemap";
  const std::string menu = test::ReadFileBytes(base / "___left.htm");
  EXPECT_NE(menu.find("html/intro.htm"), std::string::npos);
  EXPECT_EQ(test::ReadFileBytes(base / "___dtree.js"), ResourceText(ResourceNumberOf("dtree.js")));
  EXPECT_EQ(test::ReadFileBytes(base / "___dtree.css"),
            ResourceText(ResourceNumberOf("dtree.css")));
  for (std::size_t k = 0; k < MenuImages.size(); ++k) {
    const fs::path picture = base / NativeRelativePath(MenuImages[k]);
    EXPECT_EQ(test::ReadFileBytes(picture), ResourceText(ResourceNumberOf(MenuImages[k])))
        << picture;
  }
  const std::string frameset = test::ReadFileBytes(dir / "sitemap.html");
  EXPECT_NE(frameset.find("<TITLE>Sitemap Example</TITLE>"), std::string::npos) << frameset;
  EXPECT_NE(frameset.find("charset=UTF-8"), std::string::npos) << frameset;
  EXPECT_NE(frameset.find("src=\"sitemap/___left.htm\""), std::string::npos) << frameset;
  EXPECT_TRUE(fs::is_regular_file(base / "html" / "intro.htm"));
}

TEST(DecodeJobTest, MenuWithoutContentsFileOrTitleListsThePagesFlat) {
  test::TempDir dir;
  auto reader = std::make_shared<ChmReader>(FixturePath("nocontents"));
  RecordingHost host(false);
  // A trailing separator on the output folder changes none of the places.
  ASSERT_EQ(RunJob(reader, dir.path().string() + "/", true, host).exit_status, 0);

  const fs::path base = dir / "nocontents";
  const std::string menu = test::ReadFileBytes(base / "___left.htm");
  const std::string lines =
      "d.add(0,-1,\"\",\"\");\r\n"
      "d.add(1,0,\"docs/second.htm\",\"docs/second.htm\");\r\n"
      "d.add(2,0,\"docs/third.html\",\"docs/third.html\");\r\n"
      "d.add(3,0,\"start.htm\",\"start.htm\");\r\n\r\n";
  EXPECT_NE(menu.find(lines), std::string::npos) << menu;
  EXPECT_TRUE(fs::is_regular_file(base / "___dtree.js"));
  EXPECT_TRUE(fs::is_regular_file(base / "img" / "page.gif"));
  const std::string frameset = test::ReadFileBytes(dir / "nocontents.html");
  EXPECT_NE(frameset.find("<TITLE></TITLE>"), std::string::npos) << frameset;
  EXPECT_NE(frameset.find("src=\"nocontents/___left.htm\""), std::string::npos) << frameset;
}

// A help file from the tests' writer, with a title and the given files, all
// stored uncompressed.
std::string WriteHelpFile(const fs::path& file, const std::string& title,
                          const std::vector<std::pair<std::string, std::string>>& entries) {
  test::ChmWriter writer;
  writer.AddFile("/#SYSTEM", test::SystemFile({{3, title + std::string(1, '\0')}}),
                 test::Section::Uncompressed);
  for (const auto& [name, bytes] : entries) {
    writer.AddFile(name, bytes, test::Section::Uncompressed);
  }
  test::WriteFileBytes(file, writer.Build());
  return file.string();
}

TEST(DecodeJobTest, FramesetTitleEscapedAsHtml) {
  test::TempDir dir;
  const std::string help = WriteHelpFile(dir / "t.chm", "A & <B>", {{"/a.htm", "<p>a</p>"}});
  RecordingHost host(false);
  RunJob(std::make_shared<ChmReader>(help), (dir / "out").string(), true, host);
  const std::string frameset = test::ReadFileBytes(dir / "out" / "t.html");
  EXPECT_NE(frameset.find("<TITLE>A &amp; &lt;B&gt;</TITLE>"), std::string::npos) << frameset;
}

TEST(DecodeJobTest, CompiledNameClimbingOutIsNotWrittenAndReported) {
  test::TempDir dir;
  auto reader = std::make_shared<ChmReader>(FixturePath("hostile"));
  ASSERT_NE(std::find(reader->Files().begin(), reader->Files().end(), "\\..\\x.htm"),
            reader->Files().end());
  RecordingHost host(true);
  const JobResult result = RunJob(reader, (dir / "out").string(), false, host);

  EXPECT_EQ(result.outcome, JobOutcome::kCompleted);
  EXPECT_EQ(FailedNames(result), std::vector<std::string>{"\\..\\x.htm"});
  EXPECT_EQ(result.written, reader->Files().size() - 1);
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_FALSE(fs::exists(dir / "out" / "x.htm"));
  EXPECT_TRUE(fs::is_regular_file(dir / "out" / "hostile" / "other.htm"));
  const std::string message = "message Information|完成.|保存为" + std::to_string(result.written) +
                              " 个文件\n未能保存1 个文件\n\\..\\x.htm";
  EXPECT_NE(std::find(host.calls.begin(), host.calls.end(), message), host.calls.end());
}

TEST(DecodeJobTest, HostileWriterNamesStayInsideTheBaseFolder) {
  test::TempDir dir;
  const std::string help = WriteHelpFile(dir / "in" / "h.chm", "H",
                                         {{"/ok.htm", "ok"},
                                          {"/..\\up.htm", "up"},
                                          {"/sub/..\\..\\up2.htm", "up2"},
                                          {"/\\abs.htm", "abs"},
                                          {"/C:\\drive.htm", "drive"}});
  auto reader = std::make_shared<ChmReader>(help);
  RecordingHost host(false);
  const JobResult result = RunJob(reader, (dir / "out").string(), false, host);

  std::vector<std::string> failed = FailedNames(result);
  std::sort(failed.begin(), failed.end());
  EXPECT_EQ(failed, (std::vector<std::string>{"\\..\\up.htm", "\\C:\\drive.htm", "\\\\abs.htm",
                                              "\\sub\\..\\..\\up2.htm"}));
  EXPECT_EQ(FilesBelow(dir.path()),
            (std::vector<std::string>{"in/h.chm", "out/h/#SYSTEM", "out/h/ok.htm"}));
  EXPECT_EQ(result.exit_status, 1);
}

TEST(DecodeJobTest, FailedReadIsSkippedCountedAndNamed) {
  test::TempDir dir;
  test::ChmWriter writer;
  writer.AddFile("/#SYSTEM", test::SystemFile({{3, std::string("T\0", 2)}}),
                 test::Section::Uncompressed);
  writer.AddFile("/a.htm", "a", test::Section::Uncompressed);
  writer.AddRawEntry("/broken.htm", test::Section::Uncompressed, 1u << 30, 100);
  writer.AddFile("/z.htm", "z", test::Section::Uncompressed);
  test::WriteFileBytes(dir / "t.chm", writer.Build());
  auto reader = std::make_shared<ChmReader>((dir / "t.chm").string());
  RecordingHost host(true);
  const JobResult result = RunJob(reader, (dir / "out").string(), false, host);

  EXPECT_EQ(result.outcome, JobOutcome::kCompleted);
  ASSERT_EQ(FailedNames(result), std::vector<std::string>{"\\broken.htm"});
  EXPECT_FALSE(result.failures[0].reason.empty());
  EXPECT_EQ(result.written, reader->Files().size() - 1);
  EXPECT_EQ(test::ReadFileBytes(dir / "out" / "t" / "z.htm"), "z");
  EXPECT_FALSE(fs::exists(dir / "out" / "t" / "broken.htm"));
}

// The read error is shown in both modes; a command-line run then ends, as
// after the menu's failure, instead of leaving a window that nobody closes.
TEST(DecodeJobTest, FailureOutsideAnEntryEndsTheJobWithReadError) {
  for (const bool interactive : {false, true}) {
    SCOPED_TRACE(interactive ? "interactive" : "command line");
    test::TempDir dir;
    auto reader = std::make_shared<ChmReader>(FixturePath("sizes"));
    RecordingHost host(interactive);
    const std::string second = reader->Files().at(1);
    host.on_current_file = [&](const std::string& text) {
      if (text == second) throw std::runtime_error("the label is gone");
    };
    const JobResult result = RunJob(reader, dir.path().string(), false, host);

    EXPECT_EQ(result.outcome, JobOutcome::kReadError);
    EXPECT_EQ(result.error_reason, "the label is gone");
    // The entries are written in the order of their bytes: those before the
    // second listed one there were written, and counted.
    EXPECT_GE(result.written, 1u);
    EXPECT_LT(result.written, reader->Files().size());
    EXPECT_EQ(FilesBelow(dir / "sizes").size(), result.written);
    EXPECT_EQ(result.exit_status, 1);
    const HostLog log(host.calls);
    SCOPED_TRACE(::testing::PrintToString(host.calls));
    EXPECT_EQ(log.After("message "),
              std::vector<std::string>{"Error|Error|Can't read data from file!"});
    EXPECT_TRUE(log.BusyFromStartToEnd());
    EXPECT_TRUE(log.EndsCleared());
    EXPECT_EQ(log.Count("terminate"), interactive ? 0u : 1u);
    if (!interactive) {
      EXPECT_GT(log.First("terminate"),
                log.First("message Error|Error|Can't read data from file!"));
    }
  }
}

// A host that stops taking hand-overs (a window closing) stops the job; its
// outcome says so, and is no read error: the job itself did not fail.
TEST(DecodeJobTest, AHostThatTakesNoMoreWorkStopsTheJobWithoutCallingItAFailure) {
  struct Case {
    const char* rule;
    bool menu;
    int close_at;  // the entry whose hand-over closes the host; -1: the menu step's
    JobOutcome outcome;
  };
  test::TempDir fixtures;
  const std::string help =
      WriteHelpFile(fixtures / "h.chm", "H", {{"/a.htm", "a"}, {"/b.htm", "b"}, {"/c.htm", "c"}});
  const std::size_t files = ChmReader(help).Files().size();  // #SYSTEM too
  const int last = static_cast<int>(files) - 1;
  for (const Case& c : {Case{"during the menu", true, -1, JobOutcome::kCancelled},
                        Case{"between two entries", false, 1, JobOutcome::kCancelled},
                        Case{"after the last entry: only the end is not shown", false, last,
                             JobOutcome::kCompleted}}) {
    SCOPED_TRACE(c.rule);
    test::TempDir dir;
    auto reader = std::make_shared<ChmReader>(help);
    RecordingHost host(false);
    if (c.close_at < 0) {
      host.on_cursor = [&](CursorKind) { host.Shutdown(); };
    } else {
      host.on_current_file = [&](const std::string& text) {
        if (text == reader->Files()[static_cast<std::size_t>(c.close_at)]) host.Shutdown();
      };
    }
    const JobResult result = RunJob(reader, dir.path().string(), c.menu, host);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_TRUE(result.error_reason.empty()) << result.error_reason;
    EXPECT_EQ(result.written, static_cast<std::size_t>(c.close_at + 1));
    EXPECT_TRUE(HostLog(host.calls).After("message ").empty());
  }
}

TEST(DecodeJobTest, MenuFailureIsReportedAndEndsACommandLineRun) {
  test::TempDir dir;
  fs::copy_file(FixturePath("sitemap"), dir / "gone.chm");
  auto reader = std::make_shared<ChmReader>((dir / "gone.chm").string());
  fs::remove(dir / "gone.chm");  // the menu step opens the help file again and fails
  RecordingHost host(false);
  const JobResult result = RunJob(reader, (dir / "out").string(), true, host);

  EXPECT_EQ(result.outcome, JobOutcome::kMenuError);
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_FALSE(result.error_reason.empty());
  const HostLog log(host.calls);
  SCOPED_TRACE(::testing::PrintToString(host.calls));
  const std::vector<std::string> messages = log.After("message ");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("Error|Error|Can't build the contents menu!\n", 0), 0u);
  // The hourglass is gone before the message shows.
  EXPECT_EQ(host.calls[log.LastStarting("cursor ")], "cursor default");
  EXPECT_LT(log.LastStarting("cursor "), log.LastStarting("message "));
  EXPECT_TRUE(log.BusyFromStartToEnd());
  EXPECT_TRUE(log.EndsCleared());
  EXPECT_TRUE(log.FilesShown().empty());
  EXPECT_EQ(log.Count("terminate"), 1u);
  EXPECT_FALSE(fs::exists(dir / "out" / "gone" / "#SYSTEM"));  // nothing extracted
}

TEST(DecodeJobTest, CancelStopsBetweenEntries) {
  test::TempDir dir;
  auto reader = std::make_shared<ChmReader>(FixturePath("nested"));
  ASSERT_GT(reader->Files().size(), 3u);
  RecordingHost host(false);
  host.cancel_after = 2;
  const JobResult result = RunJob(reader, dir.path().string(), false, host);

  EXPECT_EQ(result.outcome, JobOutcome::kCancelled);
  EXPECT_EQ(result.exit_status, 130);
  // The entries are written in the order of their bytes, shown in list
  // order: the job stopped once the first two listed had been shown, with
  // the files written by then counted.
  EXPECT_GE(result.written, 2u);
  EXPECT_LT(result.written, reader->Files().size());
  EXPECT_EQ(FilesBelow(dir / "nested").size(), result.written);
  const HostLog log(host.calls);
  SCOPED_TRACE(::testing::PrintToString(host.calls));
  EXPECT_EQ(log.FilesShown(),
            std::vector<std::string>(reader->Files().begin(), reader->Files().begin() + 2));
  EXPECT_TRUE(log.BusyFromStartToEnd());
  EXPECT_TRUE(log.EndsCleared());
  EXPECT_TRUE(log.After("message ").empty());
  EXPECT_EQ(log.Count("terminate"), 1u);
}

// A menu file that cannot be created (a folder stands in its place) fails
// the menu, naming the file: whichever of the script, the style sheet or a
// picture it is. Nothing is extracted then.
TEST(DecodeJobTest, MenuFileThatCannotBeWrittenFailsTheMenu) {
  for (const char* name : {"___dtree.js", "___dtree.css", "img/join.gif", "img/page.gif"}) {
    test::TempDir dir;
    fs::create_directories(dir / "sitemap" / name);
    auto reader = std::make_shared<ChmReader>(FixturePath("sitemap"));
    RecordingHost host(false);
    const JobResult result = RunJob(reader, dir.path().string(), true, host);
    EXPECT_EQ(result.outcome, JobOutcome::kMenuError) << name;
    EXPECT_EQ(result.exit_status, 1) << name;
    EXPECT_NE(result.error_reason.find(fs::path(name).filename().string()), std::string::npos)
        << name << ": " << result.error_reason;
    EXPECT_FALSE(fs::exists(dir / "sitemap" / "html" / "intro.htm")) << name;
  }
}

// The search index is built from the pages as they are extracted and
// written at the end: it lists every page, and one that cannot be written
// is a failed file, with every entry still written.
TEST(DecodeJobTest, SearchIndexIsWrittenAfterTheEntriesOrReportedAsAFailedFile) {
  {
    test::TempDir dir;
    auto reader = std::make_shared<ChmReader>(FixturePath("keywords"));
    RecordingHost host(false);
    EXPECT_EQ(RunJob(reader, dir.path().string(), true, host).exit_status, 0);
    const std::string search = test::ReadFileBytes(dir / "keywords" / "___search.js");
    for (const char* page : {"\"html/alpha.htm\"", "\"html/zh.htm\"", "\"index.htm\""})
      EXPECT_NE(search.find(page), std::string::npos) << page;
    EXPECT_EQ(search.find("contents.hhc"), std::string::npos);  // pages only
  }
  {
    test::TempDir dir;
    fs::create_directories(dir / "keywords" / "___search.js");
    auto reader = std::make_shared<ChmReader>(FixturePath("keywords"));
    RecordingHost host(false);
    const JobResult result = RunJob(reader, dir.path().string(), true, host);
    EXPECT_EQ(result.outcome, JobOutcome::kCompleted);
    EXPECT_EQ(result.exit_status, 1);
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_EQ(result.failures[0].name, "___search.js");
    EXPECT_EQ(result.written, reader->Files().size());
  }
  {
    // The places of the words, written after it, fail by their own name.
    test::TempDir dir;
    fs::create_directories(dir / "keywords" / "___places.js");
    auto reader = std::make_shared<ChmReader>(FixturePath("keywords"));
    RecordingHost host(false);
    const JobResult result = RunJob(reader, dir.path().string(), true, host);
    EXPECT_EQ(result.exit_status, 1);
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_EQ(result.failures[0].name, "___places.js");
    EXPECT_TRUE(fs::is_regular_file(dir / "keywords" / "___search.js"));
  }
}

TEST(DecodeJobTest, DestroyedWhileTheHostTakesNoMoreWork) {
  test::TempDir dir;
  auto reader = std::make_shared<ChmReader>(FixturePath("nested"));
  RecordingHost host(true);
  std::promise<void> queued;
  std::once_flag once;
  host.on_queued = [&] { std::call_once(once, [&] { queued.set_value(); }); };
  {
    DecodeJob job(reader, dir.path().string(), true, host);
    // Once the menu step waits in the queue, the window closes: its loop
    // runs no more hand-overs, and the waiting one must fail.
    queued.get_future().wait();
    host.Shutdown();
  }  // must not wait forever for the worker
  const HostLog log(host.calls);
  SCOPED_TRACE(::testing::PrintToString(host.calls));
  // No hand-over ran: the host saw only the busy flag go on and off.
  EXPECT_EQ(log.After("busy ").size(), host.calls.size());
  EXPECT_TRUE(log.BusyFromStartToEnd());
  EXPECT_FALSE(fs::exists(dir / "nested" / "index.htm"));
}

TEST(HandOverQueueTest, RunsOnTheOwnerThreadAndCarriesFailuresBack) {
  HandOverQueue queue;
  const std::thread::id owner = std::this_thread::get_id();
  std::thread::id ran_on;
  std::string caught;
  std::thread worker([&] {
    queue.Synchronize([&] { ran_on = std::this_thread::get_id(); });
    try {
      queue.Synchronize([] { throw std::runtime_error("from the owner"); });
    } catch (const std::runtime_error& e) {
      caught = e.what();
    }
    queue.Close();
    try {
      queue.Synchronize([] {});
    } catch (const HandOverClosed&) {
      caught += " | closed";
    }
  });
  queue.Run();
  worker.join();
  EXPECT_EQ(ran_on, owner);
  EXPECT_EQ(caught, "from the owner | closed");
}

// Close must fail a request that is known to wait in the queue: the hook
// tells when it is queued, and only then does the owner close.
TEST(HandOverQueueTest, CloseFailsARequestThatIsWaiting) {
  std::promise<void> queued;
  // Leaked if the worker never returns, so that it never waits on a freed
  // queue.
  auto* queue = new HandOverQueue([&queued] { queued.set_value(); });
  std::promise<std::string> outcome;
  std::thread worker([&] {
    try {
      queue->Synchronize([] {});
      outcome.set_value("ran");
    } catch (const HandOverClosed&) {
      outcome.set_value("closed");
    }
  });
  ASSERT_EQ(queued.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
  queue->Close();
  std::future<std::string> result = outcome.get_future();
  if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    worker.detach();
    FAIL() << "the waiting request was not failed by Close";
  }
  worker.join();
  EXPECT_EQ(result.get(), "closed");
  EXPECT_EQ(queue->WaitingCount(), 0u);
  delete queue;
}

// Waking the owner may fail (it allocates). The request must then leave the
// queue with the failure, unless the owner has already run it.
TEST(HandOverQueueTest, AWakeUpThatThrowsLeavesNoRequestBehind) {
  struct Case {
    const char* rule;
    bool owner_runs_it_first;
    const char* expected;
  };
  for (const Case& c : {Case{"withdrawn and failed", false, "bad_alloc"},
                        Case{"run by the owner meanwhile: it counts", true, "ran"}}) {
    SCOPED_TRACE(c.rule);
    std::promise<void> queued;
    std::promise<void> owner_done;
    std::shared_future<void> owner_done_future = owner_done.get_future().share();
    HandOverQueue queue([&] {
      queued.set_value();
      if (c.owner_runs_it_first) owner_done_future.wait();
      throw std::bad_alloc();
    });
    int runs = 0;
    std::string outcome;
    std::thread worker([&] {
      try {
        queue.Synchronize([&] { ++runs; });
        outcome = "ran";
      } catch (const std::bad_alloc&) {
        outcome = "bad_alloc";
      }
    });
    queued.get_future().wait();
    if (c.owner_runs_it_first) {
      queue.RunWaiting();
      owner_done.set_value();
    }
    worker.join();
    EXPECT_EQ(outcome, c.expected);
    EXPECT_EQ(queue.WaitingCount(), 0u);
    EXPECT_TRUE(queue.RunWaiting());  // nothing left that points into the worker's frame
    EXPECT_EQ(runs, c.owner_runs_it_first ? 1 : 0);
  }
}

// Changes the current folder for one test.
class CurrentFolder {
 public:
  explicit CurrentFolder(const fs::path& folder) : previous_(fs::current_path()) {
    fs::current_path(folder);
  }
  ~CurrentFolder() { fs::current_path(previous_); }

 private:
  fs::path previous_;
};

TEST(DecodeJobTest, EmptyOutputFolderMeansTheCurrentFolder) {
  test::TempDir dir;
  CurrentFolder here(dir.path());
  auto reader = std::make_shared<ChmReader>(FixturePath("sitemap"));
  RecordingHost host(true);
  EXPECT_EQ(RunJob(reader, "", true, host).exit_status, 0);
  EXPECT_TRUE(fs::is_regular_file(dir / "sitemap" / "html" / "intro.htm"));
  EXPECT_TRUE(fs::is_regular_file(dir / "sitemap" / "___left.htm"));
  EXPECT_TRUE(fs::is_regular_file(dir / "sitemap.html"));
  EXPECT_NE(std::find(host.calls.begin(), host.calls.end(), "open sitemap.html"), host.calls.end());
}

// Faults on disk. Each job below must name every entry it could not write,
// write the others whole, and leave no partial file.

// A help file from the tests' writer with entries of the given sizes, some
// stored in the compressed section. Returns the entries' names and bytes.
std::vector<std::pair<std::string, std::string>> WriteSizedHelpFile(
    const fs::path& file, const std::vector<std::pair<std::string, std::size_t>>& sizes) {
  test::ChmWriter writer;
  writer.AddFile("/#SYSTEM", test::SystemFile({{3, std::string("T\0", 2)}}),
                 test::Section::Uncompressed);
  std::vector<std::pair<std::string, std::string>> entries;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    std::string bytes;
    for (std::size_t k = 0; bytes.size() < sizes[i].second; ++k)
      bytes += "<p>line " + std::to_string(k * 7919 % 10007) + " of " + sizes[i].first + "</p>\r\n";
    bytes.resize(sizes[i].second);
    writer.AddFile(sizes[i].first, bytes,
                   i % 2 == 0 ? test::Section::Compressed : test::Section::Uncompressed);
    entries.emplace_back(sizes[i].first, std::move(bytes));
  }
  test::WriteFileBytes(file, writer.Build());
  return entries;
}

// Every entry is either written whole or failed and absent (or, where an
// earlier decode left a file, failed and that file as it was); returns the
// names of the failed ones, sorted.
std::vector<std::string> CheckWholeOrAbsent(
    const JobResult& result, const fs::path& base,
    const std::vector<std::pair<std::string, std::string>>& entries,
    const std::map<std::string, std::string>& earlier = {}) {
  std::vector<std::string> failed = FailedNames(result);
  for (const auto& [name, bytes] : entries) {
    const fs::path file = base / name.substr(1);
    std::string listed_name = name;
    std::replace(listed_name.begin(), listed_name.end(), '/', '\\');
    const bool listed = std::find(failed.begin(), failed.end(), listed_name) != failed.end();
    if (listed && earlier.count(name) != 0) {
      EXPECT_EQ(test::ReadFileBytes(file), earlier.at(name))
          << name << ": the earlier file changed";
    } else if (listed) {
      EXPECT_FALSE(fs::exists(file)) << name << ": a failed entry left a file";
    } else {
      EXPECT_TRUE(fs::is_regular_file(file)) << name;
      if (fs::is_regular_file(file)) {
        EXPECT_TRUE(test::ReadFileBytes(file) == bytes) << name;
      }
    }
  }
  for (const FailedEntry& failure : result.failures)
    EXPECT_FALSE(failure.reason.empty()) << failure.name;
  std::sort(failed.begin(), failed.end());
  return failed;
}

TEST(DecodeJobTest, FolderIsMadeBeforeTheEntryIsRead) {
  test::TempDir dir;
  test::ChmWriter writer;
  writer.AddFile("/#SYSTEM", test::SystemFile({{3, std::string("T\0", 2)}}),
                 test::Section::Uncompressed);
  writer.AddRawEntry("/sub/broken.htm", test::Section::Uncompressed, 1u << 30, 100);
  test::WriteFileBytes(dir / "t.chm", writer.Build());
  RecordingHost host(false);
  const JobResult result = RunJob(std::make_shared<ChmReader>((dir / "t.chm").string()),
                                  (dir / "out").string(), false, host);

  EXPECT_EQ(FailedNames(result), std::vector<std::string>{"\\sub\\broken.htm"});
  EXPECT_TRUE(fs::is_directory(dir / "out" / "t" / "sub"));
  EXPECT_FALSE(fs::exists(dir / "out" / "t" / "sub" / "broken.htm"));
}

TEST(DecodeJobTest, FileWhereAFolderMustBeMade) {
  test::TempDir dir;
  const auto entries = WriteSizedHelpFile(
      dir / "t.chm",
      {{"/a.htm", 10}, {"/sub/b.htm", 300}, {"/sub/deeper/c.htm", 5}, {"/z.htm", 40}});
  test::WriteFileBytes(dir / "out" / "t" / "sub", "in the way");
  RecordingHost host(false);
  const JobResult result = RunJob(std::make_shared<ChmReader>((dir / "t.chm").string()),
                                  (dir / "out").string(), false, host);

  EXPECT_EQ(result.outcome, JobOutcome::kCompleted);
  EXPECT_EQ(CheckWholeOrAbsent(result, dir / "out" / "t", entries),
            (std::vector<std::string>{"\\sub\\b.htm", "\\sub\\deeper\\c.htm"}));
  for (const FailedEntry& failure : result.failures)
    EXPECT_NE(failure.reason.find("sub"), std::string::npos) << failure.reason;
  EXPECT_EQ(test::ReadFileBytes(dir / "out" / "t" / "sub"), "in the way");
  EXPECT_EQ(result.written, 3u);
  EXPECT_EQ(result.exit_status, 1);
}

TEST(DecodeJobTest, SymbolicLinksInTheOutputFolderLeadNoWriteOut) {
  test::TempDir dir;
  const auto entries = WriteSizedHelpFile(
      dir / "t.chm",
      {{"/escape/a.htm", 10}, {"/inner/b.htm", 20}, {"/real/dangling.htm", 30}, {"/z.htm", 40}});
  const fs::path base = dir / "out" / "t";
  fs::create_directories(base / "real");
  fs::create_directories(dir / "outside");
  fs::create_directory_symlink(dir / "outside", base / "escape");
  fs::create_directory_symlink(base / "real", base / "inner");
  fs::create_symlink(dir / "outside" / "new.htm", base / "real" / "dangling.htm");
  RecordingHost host(false);
  const JobResult result = RunJob(std::make_shared<ChmReader>((dir / "t.chm").string()),
                                  (dir / "out").string(), false, host);

  std::vector<std::string> failed = FailedNames(result);
  std::sort(failed.begin(), failed.end());
  EXPECT_EQ(failed, (std::vector<std::string>{"\\escape\\a.htm", "\\real\\dangling.htm"}));
  EXPECT_TRUE(fs::is_empty(dir / "outside"));
  // A link that stays inside is followed, as before.
  EXPECT_EQ(test::ReadFileBytes(base / "real" / "b.htm"), entries[1].second);
  EXPECT_EQ(test::ReadFileBytes(base / "z.htm"), entries[3].second);
}

// The menu's files are written below the base folder as the extracted
// entries are: a symbolic link there is followed only where it stays
// inside, whichever file of the menu it stands in the way of, and nothing is
// written where a link leads out.
TEST(DecodeJobTest, MenuFilesFollowNoLinkOutOfTheBaseFolder) {
  struct Case {
    const char* link;   // below the base folder
    bool inside;        // leads to a folder or file inside the base folder
    const char* fails;  // the file named by the menu's failure; "" none
  };
  const Case cases[] = {
      {"img", false, "img/empty.gif"},
      {"img", true, ""},
      {"___dtree.css", false, "___dtree.css"},
      {"___left.htm", false, "___left.htm"},
      {"___keywords.js", false, "___keywords.js"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.link) + (c.inside ? " inside" : " outside"));
    test::TempDir dir;
    const fs::path base = dir / "sitemap";
    fs::create_directories(base / "real");
    fs::create_directories(dir / "outside");
    const bool folder = std::string(c.link) == "img";
    const fs::path target = (c.inside ? base / "real" : dir / "outside") / (folder ? "" : c.link);
    if (folder) {
      fs::create_directory_symlink(target, base / c.link);
    } else {
      fs::create_symlink(target, base / c.link);
    }
    auto reader = std::make_shared<ChmReader>(FixturePath("sitemap"));
    RecordingHost host(false);
    const JobResult result = RunJob(reader, dir.path().string(), true, host);

    EXPECT_TRUE(fs::is_empty(dir / "outside"));
    if (*c.fails == 0) {
      EXPECT_EQ(result.exit_status, 0) << result.error_reason;
      EXPECT_EQ(FilesBelow(base / "real").size(), MenuImages.size());
    } else {
      EXPECT_EQ(result.outcome, JobOutcome::kMenuError);
      EXPECT_NE(result.error_reason.find((base / c.fails).string() + ": "), std::string::npos)
          << result.error_reason;
      EXPECT_NE(result.error_reason.find("symbolic link"), std::string::npos)
          << result.error_reason;
    }
  }
}

// A second decode with the menu replaces the menu's files that changed,
// beside them, wherever the program runs: here from a current folder in
// which nothing can be made at all.
TEST(DecodeJobTest, MenuIsReplacedFromACurrentFolderWhereNothingCanBeMade) {
  test::TempDir dir;
  const test::WorkingFolder working = test::WorkingFolder::Removed(dir / "gone");
  const fs::path base = dir / "out" / "sitemap";
  const std::vector<fs::path> menu_files = {base / "___left.htm",    base / "___dtree.js",
                                            base / "___dtree.css",   base / "img" / "page.gif",
                                            base / "___keywords.js", base / "___search.js",
                                            base / "___places.js",   dir / "out" / "sitemap.html"};
  std::map<fs::path, std::string> first;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    auto reader = std::make_shared<ChmReader>(FixturePath("sitemap"));
    RecordingHost host(false);
    const JobResult result = RunJob(reader, (dir / "out").string(), true, host);
    EXPECT_EQ(result.exit_status, 0) << result.error_reason;
    for (const fs::path& file : menu_files) {
      if (run == 0) {
        first[file] = test::ReadFileBytes(file);
        test::WriteFileBytes(file, "stale");  // the next run must replace it
      } else {
        EXPECT_TRUE(test::ReadFileBytes(file) == first[file]) << file;
      }
    }
  }
  EXPECT_EQ(FilesBelow(dir / "out").size(), FilesBelow(base).size() + 1) << "no temporary file";
}

TEST(DecodeJobTest, HelpFileCutShortWhileTheJobReadsIt) {
  test::TempDir dir;
  test::ChmWriter writer;
  writer.AddFile("/#SYSTEM", test::SystemFile({{3, std::string("T\0", 2)}}),
                 test::Section::Uncompressed);
  // The job reads ahead of its writes, but by far less than the big entry:
  // most of it, and the entries after it, are read after the cut.
  const std::string big(4 << 20, 'g');
  writer.AddFile("/a.htm", std::string(3000, 'a'), test::Section::Uncompressed);
  writer.AddFile("/b.htm", std::string(3000, 'b'), test::Section::Uncompressed);
  writer.AddFile("/big.htm", big, test::Section::Uncompressed);
  writer.AddFile("/c.htm", std::string(3000, 'c'), test::Section::Uncompressed);
  writer.AddFile("/d.htm", std::string(3000, 'd'), test::Section::Uncompressed);
  test::ChmLayout layout;
  const fs::path help = dir / "t.chm";
  test::WriteFileBytes(help, writer.Build({}, &layout));
  auto reader = std::make_shared<ChmReader>(help.string());
  RecordingHost host(false);
  // Between two reads of the job, the file loses all its data (a download
  // started again, a copy in progress): no signal, each entry fails.
  host.on_current_file = [&](const std::string& text) {
    if (text == "\\big.htm") fs::resize_file(help, layout.content_offset);
  };
  const JobResult result = RunJob(reader, (dir / "out").string(), false, host);

  EXPECT_EQ(result.outcome, JobOutcome::kCompleted);
  EXPECT_EQ(FailedNames(result), (std::vector<std::string>{"\\big.htm", "\\c.htm", "\\d.htm"}));
  for (const FailedEntry& failure : result.failures) {
    EXPECT_NE(failure.reason.find(help.string() + ":"), std::string::npos) << failure.reason;
    EXPECT_NE(failure.reason.find("cut short"), std::string::npos) << failure.reason;
  }
  EXPECT_EQ(test::ReadFileBytes(dir / "out" / "t" / "b.htm"), std::string(3000, 'b'));
  EXPECT_FALSE(fs::exists(dir / "out" / "t" / "big.htm"));
  EXPECT_FALSE(fs::exists(dir / "out" / "t" / "c.htm"));
  EXPECT_EQ(result.exit_status, 1);
}

// A help file that lacks its last fifth (a download cut short) keeps what it
// still holds: the entries whose data lie wholly in it are written as they
// were, every other one fails with its reason and leaves no file behind.
TEST(DecodeJobTest, HelpFileCutShortKeepsWhatItStillHolds) {
  test::TempDir dir;
  std::vector<std::pair<std::string, std::string>> entries;
  ChmReader whole(FixturePath("many"));
  for (const std::string& entry : whole.Files()) {
    const ByteArray& bytes = whole.ReadStream(entry);
    std::string name = entry;
    std::replace(name.begin(), name.end(), '\\', '/');
    entries.emplace_back(name, std::string(bytes.begin(), bytes.end()));
  }
  const std::string file = test::ReadFileBytes(FixturePath("many"));
  const fs::path help = dir / "cut.chm";
  test::WriteFileBytes(help, file.substr(0, file.size() * 4 / 5));
  RecordingHost host(false);
  const JobResult result =
      RunJob(std::make_shared<ChmReader>(help.string()), (dir / "out").string(), false, host);

  EXPECT_EQ(result.outcome, JobOutcome::kCompleted);
  const std::vector<std::string> failed = CheckWholeOrAbsent(result, dir / "out" / "cut", entries);
  EXPECT_FALSE(failed.empty());
  EXPECT_GT(result.written, failed.size());
  EXPECT_EQ(result.written + failed.size(), entries.size());
  EXPECT_EQ(result.exit_status, 1);
}

TEST(DecodeJobTest, FullDiskLeavesNoPartialFile) {
  test::TempDir dir;
  std::vector<std::pair<std::string, std::size_t>> sizes;
  for (int i = 0; i < 24; ++i)
    sizes.push_back({"/f" + std::to_string(i) + ".htm", 3000 + 2500 * i});
  const auto entries = WriteSizedHelpFile(dir / "t.chm", sizes);
  std::string why_not;
  // 64 KiB hold the first few files; the disk fills in the middle of one.
  auto mount = test::ScratchMount::Make(dir / "out", "size=64k", false, why_not);
  if (!mount) GTEST_SKIP() << why_not;
  RecordingHost host(false);
  const JobResult result = RunJob(std::make_shared<ChmReader>((dir / "t.chm").string()),
                                  (dir / "out").string(), false, host);

  EXPECT_EQ(result.outcome, JobOutcome::kCompleted);
  const std::vector<std::string> failed = CheckWholeOrAbsent(result, dir / "out" / "t", entries);
  EXPECT_GT(failed.size(), 10u);
  EXPECT_GT(result.written, 2u);
  EXPECT_EQ(result.written + failed.size(), sizes.size() + 1);
  for (const FailedEntry& failure : result.failures)
    EXPECT_NE(failure.reason.find(std::strerror(ENOSPC)), std::string::npos) << failure.reason;
}

// Writes past a file-size limit fail (EFBIG) in the middle of a file, as on
// a disk that fills up; this runs wherever the tests run.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);  // a failed write, not a signal
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_handler_);
  }

 private:
  rlimit saved_{};
  void (*previous_handler_)(int) = nullptr;
};

TEST(DecodeJobTest, FailingWriteLeavesNoPartialFileAndGoesOn) {
  test::TempDir dir;
  const auto entries = WriteSizedHelpFile(dir / "t.chm", {{"/a.htm", 100},
                                                          {"/big/b.htm", 70000},
                                                          {"/big/c.htm", 4096},
                                                          {"/d.htm", 5000},
                                                          {"/e.htm", 0}});
  // An earlier decode left a whole b.htm: the failed write leaves it as it
  // was, not half overwritten and not removed.
  test::WriteFileBytes(dir / "out" / "t" / "big" / "b.htm", "an earlier decode");
  auto reader = std::make_shared<ChmReader>((dir / "t.chm").string());
  RecordingHost host(false);
  JobResult result;
  {
    FileSizeLimit limit(4096);
    result = RunJob(reader, (dir / "out").string(), false, host);
  }
  EXPECT_EQ(result.outcome, JobOutcome::kCompleted);
  EXPECT_EQ(
      CheckWholeOrAbsent(result, dir / "out" / "t", entries, {{"/big/b.htm", "an earlier decode"}}),
      (std::vector<std::string>{"\\big\\b.htm", "\\d.htm"}));
  EXPECT_EQ(FilesBelow(dir / "out" / "t"),
            (std::vector<std::string>{"#SYSTEM", "a.htm", "big/b.htm", "big/c.htm", "e.htm"}));
  EXPECT_EQ(result.written, 4u);
  EXPECT_EQ(result.exit_status, 1);
}

TEST(DecodeJobTest, ReadOnlyFolderNamesEachEntry) {
  test::TempDir dir;
  const auto entries = WriteSizedHelpFile(
      dir / "t.chm",
      {{"/a.htm", 10}, {"/ro/b.htm", 300}, {"/ro/c.htm", 5}, {"/ro/new/d.htm", 7}, {"/z.htm", 40}});
  const fs::path read_only = dir / "out" / "t" / "ro";
  std::unique_ptr<test::ScratchMount> mount;
  if (::geteuid() == 0) {
    // Permissions do not stop the superuser; a read-only file system does.
    std::string why_not;
    mount = test::ScratchMount::Make(read_only, "size=16k", true, why_not);
    if (!mount) GTEST_SKIP() << "running as root, " << why_not;
  } else {
    fs::create_directories(read_only);
    fs::permissions(read_only, fs::perms::owner_read | fs::perms::owner_exec);
  }
  RecordingHost host(false);
  const JobResult result = RunJob(std::make_shared<ChmReader>((dir / "t.chm").string()),
                                  (dir / "out").string(), false, host);
  if (!mount) fs::permissions(read_only, fs::perms::owner_all);

  EXPECT_EQ(result.outcome, JobOutcome::kCompleted);
  EXPECT_EQ(CheckWholeOrAbsent(result, dir / "out" / "t", entries),
            (std::vector<std::string>{"\\ro\\b.htm", "\\ro\\c.htm", "\\ro\\new\\d.htm"}));
  EXPECT_TRUE(fs::is_empty(read_only));
  EXPECT_EQ(result.written, 3u);
}

// A decode into a folder that holds an earlier one: a changed file is
// replaced, so another name of the old file (a hard link) keeps the old
// bytes; a file that already holds the entry's bytes is left as it is; no
// temporary file is left behind.
TEST(DecodeJobTest, DecodeOverAnEarlierOneReplacesChangedFiles) {
  test::TempDir dir;
  const auto entries = WriteSizedHelpFile(
      dir / "t.chm", {{"/a.htm", 100}, {"/sub/b.htm", 300000}, {"/sub/c.htm", 40}, {"/z.htm", 7}});
  const fs::path base = dir / "out" / "t";
  const std::map<std::string, std::string> earlier = {
      {"a.htm", "an earlier a"},
      {"sub/b.htm", entries[1].second.substr(0, 299999) + "!"},  // differs in the last byte
      {"sub/c.htm", entries[2].second},                          // the same bytes
  };
  for (const auto& [name, bytes] : earlier) {
    test::WriteFileBytes(base / name, bytes);
    fs::create_hard_link(base / name, dir / ("link-" + std::to_string(fs::hash_value(name))));
  }
  struct stat same_before {};
  ASSERT_EQ(::stat((base / "sub" / "c.htm").c_str(), &same_before), 0);
  RecordingHost host(false);
  const JobResult result = RunJob(std::make_shared<ChmReader>((dir / "t.chm").string()),
                                  (dir / "out").string(), false, host);

  EXPECT_EQ(result.exit_status, 0);
  CheckWholeOrAbsent(result, base, entries);
  for (const auto& [name, bytes] : earlier) {
    EXPECT_EQ(test::ReadFileBytes(dir / ("link-" + std::to_string(fs::hash_value(name)))), bytes)
        << name;
  }
  struct stat same_after {};
  ASSERT_EQ(::stat((base / "sub" / "c.htm").c_str(), &same_after), 0);
  EXPECT_EQ(same_after.st_ino, same_before.st_ino);
  EXPECT_EQ(FilesBelow(base),
            (std::vector<std::string>{"#SYSTEM", "a.htm", "sub/b.htm", "sub/c.htm", "z.htm"}));
}

// A link in the output folder is judged by the folder it opens, not by a
// path: here the path says "inside" while the open leads out. Between two
// entries someone moves the output folder away and puts another in its
// place, where the same name is a link that stays inside; the job goes on in
// the folder it opened, where that name leads out.
TEST(DecodeJobTest, LinkIsJudgedByTheFolderItOpensNotByAPath) {
  test::TempDir dir;
  const auto entries =
      WriteSizedHelpFile(dir / "t.chm", {{"/a.htm", 10}, {"/level/f.htm", 20}, {"/z.htm", 30}});
  const fs::path base = dir / "out" / "t";
  fs::create_directories(base);
  fs::create_directories(dir / "outside");
  fs::create_directory_symlink(dir / "outside", base / "level");
  RecordingHost host(false);
  host.on_current_file = [&](const std::string& text) {
    if (text != "\\level\\f.htm") return;
    fs::rename(base, dir / "out" / "moved");
    fs::create_directories(base / "real");
    fs::create_directory_symlink(base / "real", base / "level");
  };
  const JobResult result = RunJob(std::make_shared<ChmReader>((dir / "t.chm").string()),
                                  (dir / "out").string(), false, host);

  EXPECT_TRUE(fs::is_empty(dir / "outside"));
  ASSERT_EQ(FailedNames(result), std::vector<std::string>{"\\level\\f.htm"});
  EXPECT_EQ(result.failures[0].reason, "a symbolic link leads out of the output folder");
  EXPECT_EQ(test::ReadFileBytes(dir / "out" / "moved" / "z.htm"), entries[2].second);
}

}  // namespace
}  // namespace tarvolin
