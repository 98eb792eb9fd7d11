// End-to-end tests of the tarvolin-cli program.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "cli/console_host.h"
#include "cli/progress_printer.h"
#include "storage/chm_reader.h"
#include "support/chm_writer.h"
#include "support/fixture_content.h"
#include "support/temp_dir.h"

// posix_spawn takes the environment explicitly; the stop-signal test passes this process's
// environment unchanged, and RunOnTerminal copies it after its own NO_COLOR entry.
extern char** environ;

namespace tarvolin {
namespace {

namespace fs = std::filesystem;

// The path comes from the TARVOLIN_BIN_DIR build definition; every run, through the shell or
// through posix_spawn, starts this one program.
const std::string kCli = std::string(TARVOLIN_BIN_DIR) + "/tarvolin-cli";

// Maps a short name to TARVOLIN_TEST_DATA/chm/NAME.chm, so "sitemap" becomes
// ".../chm/sitemap.chm"; nothing here checks that the file exists.
std::string Fixture(const std::string& name) {
  return std::string(TARVOLIN_TEST_DATA) + "/chm/" + name + ".chm";
}

// status is -1 when the shell did not end by exiting, otherwise its exit code; out and err hold
// the captured bytes of standard output and standard error.
struct CliResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Wraps text in single quotes for /bin/sh and turns each embedded quote into close, escaped quote,
// reopen, so it's becomes 'it'\''s'. Inside single quotes the shell expands nothing, so spaces, $
// and control bytes reach the program as written.
std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs the program with the arguments, standard output and error captured
// in files of dir; the current folder is dir. env: "NAME=value ..." set for
// the program (each already quoted).
CliResult RunCli(const test::TempDir& dir, const std::vector<std::string>& args,
                 const std::string& env = {}) {
  // A time limit, so that a run that hangs (on a named pipe, say) fails in a minute.
  std::string command = "cd " + Quote(dir.path().string()) + " && " +
                        (env.empty() ? std::string() : "env " + env + " ") + "timeout -k 5 60 " +
                        Quote(kCli);
  // Each argument is quoted on its own, so one with spaces stays a single argv entry and an empty
  // one is still passed.
  for (const std::string& arg : args) command += " " + Quote(arg);
  // Files rather than pipes let std::system wait for the whole run without a reader on the other
  // side; the hidden names keep them apart from the help files the tests put in dir.
  command += " >" + Quote((dir / ".out").string()) + " 2>" + Quote((dir / ".err").string());
  // timeout sits between the shell and the program, so a run that hangs ends with timeout's own
  // status instead of blocking the test.
  const int raw = std::system(command.c_str());
  CliResult result;
  // WEXITSTATUS is only meaningful after WIFEXITED; a shell ended by a signal yields -1, which no
  // test expects, so such a run fails its status check.
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = test::ReadFileBytes(dir / ".out");
  result.err = test::ReadFileBytes(dir / ".err");
  // Removing the capture files means a later run in the same dir starts clean, and the --view test
  // that lists dir's entries does not see them.
  fs::remove(dir / ".out");
  fs::remove(dir / ".err");
  return result;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Standard output is a file here, so the report is compared whole; the size line uses
// fs::file_size of the same fixture, so only the format is fixed and not a byte count.
TEST(CliTest, DecodesIntoTheTargetAndReports) {
  test::TempDir dir;
  const CliResult result = RunCli(dir, {Fixture("sitemap"), (dir / "out").string()});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "文件名: sitemap.chm\nCHM名称: Sitemap Example\n文件大小（字节）: " +
                            std::to_string(fs::file_size(Fixture("sitemap"))) +
                            "\n内置文件数: 9\n保存为9 个文件\n");
  // Standard error is a file, not a terminal, so no progress line may be drawn at all; an empty
  // err shows the program checks for a terminal.
  EXPECT_EQ(result.err, "") << "no progress into a pipe";
  // Pages land in TARGET/STEM/..., here out/sitemap/html/intro.htm, with the stem of the help
  // file's name.
  EXPECT_TRUE(fs::is_regular_file(dir / "out" / "sitemap" / "html" / "intro.htm"));
  EXPECT_FALSE(fs::exists(dir / "out" / "sitemap.html")) << "no menu without the switch";
}

TEST(CliTest, SwitchInCapitalsAndTargetWithMissingParents) {
  test::TempDir dir;
  const fs::path target = dir / "a" / "b" / "c";
  const CliResult result = RunCli(dir, {"-MENU", Fixture("sitemap"), target.string()});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(fs::is_regular_file(target / "sitemap.html"));
  EXPECT_TRUE(fs::is_regular_file(target / "sitemap" / "___left.htm"));
}

TEST(CliTest, DefaultTargetsAndFallback) {
  test::TempDir dir;
  fs::copy_file(Fixture("nocontents"), dir / "help.chm");
  // A bare file name: the current folder.
  EXPECT_EQ(RunCli(dir, {"help.chm"}).status, 0);
  // With only a bare file name, the output folder is made in the current folder, which RunCli's cd
  // sets to dir.
  EXPECT_TRUE(fs::is_regular_file(dir / "help" / "start.htm"));
  // A target that cannot be made (below a file): the help file's folder.
  fs::create_directories(dir / "sub");
  // The second copy lies in sub, so the fallback folder (sub) differs from the current folder and
  // the two defaults can be told apart.
  fs::copy_file(Fixture("nocontents"), dir / "sub" / "other.chm");
  // dir/help.chm/x cannot be made because help.chm is a regular file; the system reports ENOTDIR,
  // whose strerror text "Not a directory" appears in the expected warning.
  const CliResult result =
      RunCli(dir, {(dir / "sub" / "other.chm").string(), (dir / "help.chm" / "x").string()});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(fs::is_regular_file(dir / "sub" / "other" / "start.htm"));
  // ... and says what it could not create, why, and where it writes instead.
  EXPECT_EQ(result.err, "tarvolin-cli: warning: cannot create the target folder \"" +
                            (dir / "help.chm" / "x").string() +
                            "\" (Not a directory); writing into \"" + (dir / "sub").string() +
                            "\" instead\n");
}

// Parameters after the target are not parsed, even ones that look like switches; each is quoted in
// one warning, and "extra" must not turn into a folder.
TEST(CliTest, ExtraParametersAreNamedInAWarningAndIgnored) {
  test::TempDir dir;
  const CliResult result =
      RunCli(dir, {"-menu", Fixture("nocontents"), (dir / "out").string(), "extra", "--verbose"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err,
            "tarvolin-cli: warning: ignoring the extra parameters \"extra\" \"--verbose\"\n");
  EXPECT_TRUE(fs::is_regular_file(dir / "out" / "nocontents" / "start.htm"));
  EXPECT_FALSE(fs::exists(dir / "extra"));
}

// The hostile fixture holds an entry whose path climbs out with \..\; it is refused and named on
// standard error, 8 files are saved and 1 not, and the status is 1, not the 2 used for bad
// arguments.
TEST(CliTest, HostileEntryNamedAndFailureStatus) {
  test::TempDir dir;
  const CliResult result = RunCli(dir, {Fixture("hostile"), (dir / "out").string()});
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(Contains(result.err, "\\..\\x.htm")) << result.err;
  EXPECT_TRUE(Contains(result.out, "保存为8 个文件\n未能保存1 个文件\n")) << result.out;
  // Nothing may appear in out itself, one level above the help file's folder, where the climbing
  // name would otherwise land.
  EXPECT_FALSE(fs::exists(dir / "out" / "x.htm"));
}

// error is only a substring of standard error, so the program-name prefix and the surrounding text
// stay free.
struct ArgumentCase {
  std::vector<std::string> args;
  std::string error;  // part of standard error
};

// Every case expects status 2, the status for bad arguments and files that cannot be opened as
// help files, as against 1 for a help file that decodes only in part.
TEST(CliTest, WrongArgumentsAndUnreadableFilesExitWithTwo) {
  test::TempDir dir;
  test::WriteFileBytes(dir / "text.chm", "not a help file");
  fs::copy_file(Fixture("sitemap"), dir / "good.chm");
  // A folder whose name ends in .chm checks the "is a folder" message for both plain decoding and
  // --info.
  fs::create_directory(dir / "folder.chm");
  // A named pipe that nobody writes: opening it for reading would wait for ever.
  ASSERT_EQ(::mkfifo((dir / "pipe.chm").c_str(), 0600), 0);
  // A switch counts only with a dash and only before the help file: "/menu" and the trailing
  // "-menu" both reach the file check and are reported as missing files; text.chm gets the
  // reader's message and then a line naming it.
  const ArgumentCase cases[] = {
      {{}, "no help file given"},
      {{"-menu"}, "no help file given"},
      {{"/menu", "good.chm"}, "/menu: no such file"},
      {{"good.chm", "-menu"}, "-menu: no such file"},
      {{"missing.chm"}, "missing.chm: no such file"},
      {{"text.chm"}, "Can't read CHM format.\ntarvolin-cli: text.chm"},
      {{"--bogus"}, "unknown command --bogus"},
      {{"--list"}, "--list takes FILE"},
      {{"--info", "text.chm"}, "Can't read CHM format."},
      {{"folder.chm"}, "folder.chm: is a folder, not a help file"},
      {{"--info", "folder.chm"}, "folder.chm: is a folder, not a help file"},
      {{"pipe.chm"}, "pipe.chm: not a regular file"},
      {{"--test", "pipe.chm"}, "pipe.chm: not a regular file"},
  };
  // SCOPED_TRACE prints the argument list with any failure, since one loop checks every case.
  for (const ArgumentCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const CliResult result = RunCli(dir, c.args);
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(Contains(result.err, c.error)) << result.err;
  }
  // good.chm appears only in failing cases, so no good folder shows those runs stopped before
  // decoding anything.
  EXPECT_FALSE(fs::exists(dir / "good")) << "nothing decoded";
}

TEST(CliTest, ListCatTestAndInfo) {
  test::TempDir dir;
  const CliResult list = RunCli(dir, {"--list", Fixture("sizes")});
  EXPECT_EQ(list.status, 0) << list.err;
  // --list prints size, a tab and the path, one entry per line; the sizes fixture has entries of
  // 0, 64, 100 and 128 bytes, e.g. "64\tdata/exact64.txt".
  for (const char* line : {"0\tdata/empty.txt\n", "64\tdata/exact64.txt\n",
                           "100\tdata/exact100.txt\n", "128\tdata/exact128.htm\n"}) {
    EXPECT_TRUE(Contains(list.out, line)) << list.out;
  }
  // Paths are listed with forward slashes only and without a leading slash.
  EXPECT_FALSE(Contains(list.out, "\\")) << list.out;

  // The expected bytes come from the fixture's source tree, so --cat must return the stored page
  // byte for byte.
  const std::string source = test::ReadFileBytes(fs::path(TARVOLIN_TEST_DATA) / "chm-src" /
                                                 "sizes" / "data" / "exact128.htm");
  // The path with and without its leading slash must name the same entry.
  for (const char* path : {"data/exact128.htm", "/data/exact128.htm"}) {
    const CliResult cat = RunCli(dir, {"--cat", Fixture("sizes"), path});
    EXPECT_EQ(cat.status, 0) << cat.err;
    EXPECT_TRUE(cat.out == source) << path;
  }
  // The help file named once, the path as written.
  for (const char* path : {"nope.htm", "/data/nope.htm", "data/nope/deeper.htm"}) {
    // A missing entry gives status 1 and one line naming the help file and the path exactly as
    // typed, e.g. "nope.htm" is not turned into "/nope.htm".
    const CliResult missing = RunCli(dir, {"--cat", Fixture("sizes"), path});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "tarvolin-cli: " + Fixture("sizes") + ": " + path +
                               ": no such file in the help file\n");
  }

  // --test reads every stream without writing; its expected summary is computed below with
  // ChmReader on the same file, so counts are checked, not fixed numbers.
  const CliResult check = RunCli(dir, {"--test", Fixture("large")});
  EXPECT_EQ(check.status, 0) << check.err;
  // Every stream counted and its bytes added up, as the reader lists them.
  ChmReader large(Fixture("large"));
  std::uint64_t large_bytes = 0;
  // The total of ReadStream sizes over Files() is the byte count the program must print.
  for (const std::string& entry : large.Files()) large_bytes += large.ReadStream(entry).size();
  // The total must exceed the large content alone, so the large stream is really part of the sum.
  EXPECT_GT(large_bytes, test::LargeFixtureContent().size());
  EXPECT_EQ(check.out, std::to_string(large.Files().size()) + " files, " +
                           std::to_string(large_bytes) + " bytes checked\n");

  // --info shows the title from the cjk fixture as UTF-8 text after the "CHM名称: " label.
  const CliResult info = RunCli(dir, {"--info", Fixture("cjk")});
  EXPECT_EQ(info.status, 0) << info.err;
  EXPECT_TRUE(Contains(info.out, "CHM名称: 测试帮助\n")) << info.out;
  EXPECT_EQ(RunCli(dir, {"--version"}).status, 0);
  EXPECT_TRUE(Contains(RunCli(dir, {"--help"}).out, "[-menu]"));
}

// The expected status is 128 plus the signal number, e.g. SIGINT (2) gives 130.
struct StopCase {
  int signal_number;
  int status;
};

// Ctrl-C, SIGTERM and SIGHUP stop the job after the current file, with the
// status a shell gives a program ended by that signal.
TEST(CliTest, StopSignalsStopBetweenFilesWithTheirStatus) {
  for (const StopCase& c : {StopCase{SIGINT, 130}, StopCase{SIGTERM, 143}, StopCase{SIGHUP, 129}}) {
    SCOPED_TRACE(c.signal_number);
    test::TempDir dir;
    // Only standard output is piped, for the test to see the four report lines; standard error
    // goes to /dev/null so progress output can never fill a pipe and stall the child.
    int out_pipe[2];
    ASSERT_EQ(pipe(out_pipe), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    // The child drops its copy of the read end; together with the parent closing the write end
    // below, the pipe's only writer is the child, so read returns 0 once it exits.
    posix_spawn_file_actions_addclose(&actions, out_pipe[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The signals as a terminal's foreground job gets them, whatever this
    // test inherited (a background job starts with SIGINT ignored).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, signal_number);
    sigset_t none;
    sigemptyset(&none);
    // setsigdefault resets the three signals to their default action and setsigmask unblocks every
    // signal; neither takes effect unless its flag is set in setflags.
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    const std::string target = (dir / "out").string();
    const std::string help = Fixture("many");
    // posix_spawn takes char* const*, hence the const_casts; kCli, help and target outlive the
    // call.
    std::vector<char*> argv = {const_cast<char*>(kCli.c_str()), const_cast<char*>(help.c_str()),
                               const_cast<char*>(target.c_str()), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, kCli.c_str(), &actions, &attributes, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // Without this close the parent would hold a writer and the drain loop below would never see
    // end of file.
    close(out_pipe[1]);
    // The four lines about the file come before the job starts.
    std::string out;
    char ch = 0;
    int lines = 0;
    // Reading one byte at a time consumes nothing past the fourth newline, so the signal is sent
    // right as the job begins.
    while (lines < 4 && read(out_pipe[0], &ch, 1) == 1) {
      out += ch;
      if (ch == '\n') ++lines;
    }
    // After the signal, the loop below drains standard output until the child closes it by
    // exiting.
    kill(pid, c.signal_number);
    while (read(out_pipe[0], &ch, 1) == 1) out += ch;
    close(out_pipe[0]);
    int raw = 0;
    waitpid(pid, &raw, 0);
    // The program must catch the signal and exit by itself; dying from it would make WIFSIGNALED
    // true and fail this assertion.
    ASSERT_TRUE(WIFEXITED(raw)) << "ended by the signal itself";
    EXPECT_EQ(WEXITSTATUS(raw), c.status) << out;
    // After a stop the final "保存为" count line is never printed.
    EXPECT_FALSE(Contains(out, "保存为"));
    // Whatever was written is whole.
    std::size_t checked = 0;
    // Each file that exists must have its full size: a stop between files leaves no file half
    // written.
    for (const test::FixtureFile& file : test::ManyFixtureFiles()) {
      const fs::path written = dir / "out" / "many" / file.path;
      if (!fs::exists(written)) continue;
      EXPECT_EQ(fs::file_size(written), file.bytes.size()) << file.path;
      ++checked;
    }
    // At least one file missing shows the job did stop before the end.
    EXPECT_LT(checked, test::ManyFixtureFiles().size());
  }
}

// Sixty small pages with 256-byte directory chunks spread the directory over several listing
// chunks; the first byte of the middle one is overwritten, e.g. 6 listing chunks give chunk 3.
TEST(CliTest, ADamagedDirectoryChunkIsNamedAndTheOtherFilesWritten) {
  test::TempDir dir;
  test::ChmWriter writer;
  writer.AddFile("/#SYSTEM", test::SystemFile({{3, std::string("Title\0", 6)}}),
                 test::Section::Uncompressed);
  for (int i = 0; i < 60; ++i)
    writer.AddFile("/f" + std::to_string(100 + i) + ".htm", "page", test::Section::Uncompressed);
  test::ChmWriterOptions options;
  options.chunk_size = 256;
  test::ChmLayout layout;
  // Build fills layout with where the chunks start, their size and how many list files, so the
  // test can reach a chunk without parsing the file.
  std::string bytes = writer.Build(options, &layout);
  const std::uint32_t damaged = layout.listing_chunks / 2;
  // The widening to 64 bits before the multiply keeps the offset from wrapping; 'X' leaves the
  // chunk neither a listing nor an index chunk, as the expected message says.
  bytes[layout.first_chunk_offset + std::uint64_t{damaged} * layout.chunk_size] = 'X';
  const fs::path file = dir / "damaged.chm";
  test::WriteFileBytes(file, bytes);

  // Both a decode and --test must name the chunk by number and exit with 1.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{file.string(), (dir / "out").string()},
        std::vector<std::string>{"--test", file.string()}}) {
    SCOPED_TRACE(args.front());
    const CliResult result = RunCli(dir, args);
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(Contains(result.err, "directory chunk " + std::to_string(damaged) +
                                         ": neither a listing nor an index chunk: the files it "
                                         "lists are lost\n"))
        << result.err;
  }
  // f100.htm, the lowest name, is expected in a chunk before the damaged middle one, so it must
  // still be written.
  EXPECT_TRUE(fs::is_regular_file(dir / "out" / "damaged" / "f100.htm"));
}

// A help file whose title and names hold terminal control sequences: clear
// the screen, rename the window, ring the bell, and a C1 control sequence
// introducer.
const std::string kHostileTitle =
    "Evil\x1B]0;owned\x07\x1B[2J\xC2\x9B"
    "31m";

// Writes evil.chm into dir: a title and names holding terminal control bytes, one name stored
// uncompressed and one in the default section, plus a climbing name that decoding refuses.
fs::path WriteHostileHelpFile(const test::TempDir& dir) {
  test::ChmWriter writer;
  writer.AddFile("/#SYSTEM", test::SystemFile({{3, kHostileTitle + '\0'}}),
                 test::Section::Uncompressed);
  writer.AddFile("/\x1B[2Jclear.htm", "clear", test::Section::Uncompressed);
  writer.AddFile("/bell\x07.htm", "bell");
  // Refused (it would climb out): its error line names it.
  writer.AddFile("/../\x1B]0;out\x07.htm", "out", test::Section::Uncompressed);
  const fs::path file = dir / "evil.chm";
  test::WriteFileBytes(file, writer.Build());
  return file;
}

// Checks for raw ESC, BEL and the two UTF-8 bytes of the C1 control U+009B.
bool HasRawControls(const std::string& text) {
  return Contains(text, "\x1B") || Contains(text, "\x07") || Contains(text, "\xC2\x9B");
}

TEST(CliTest, ControlCharactersFromTheHelpFileReachTheTerminalEscaped) {
  test::TempDir dir;
  const std::string help = WriteHostileHelpFile(dir).string();

  const CliResult decode = RunCli(dir, {"-menu", help, (dir / "out").string()});
  // Status 1 comes from the refused climbing entry; the other two are still written.
  EXPECT_EQ(decode.status, 1) << decode.err;
  EXPECT_FALSE(HasRawControls(decode.out + decode.err)) << decode.out << decode.err;
  // Each control byte is shown as \xHH, the two bytes of U+009B separately, while printable text
  // such as "31m" passes unchanged.
  EXPECT_TRUE(Contains(decode.out, "CHM名称: Evil\\x1B]0;owned\\x07\\x1B[2J\\xC2\\x9B31m\n"))
      << decode.out;
  // The path's own backslash is followed by the escape's backslash, so ESC in the refused name
  // shows as \..\\x1B.
  EXPECT_TRUE(Contains(decode.err, "\\..\\\\x1B]0;out\\x07.htm")) << decode.err;
  // On disk the names are the help file's own.
  EXPECT_EQ(test::ReadFileBytes(dir / "out" / "evil" / "\x1B[2Jclear.htm"), "clear");

  const CliResult info = RunCli(dir, {"--info", help});
  EXPECT_FALSE(HasRawControls(info.out)) << info.out;

  const CliResult list = RunCli(dir, {"--list", help});
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_FALSE(HasRawControls(list.out + list.err)) << list.out;
  // 5 and 4 are the byte sizes of "clear" and "bell"; names are listed escaped.
  EXPECT_TRUE(Contains(list.out, "5\t\\x1B[2Jclear.htm\n")) << list.out;
  EXPECT_TRUE(Contains(list.out, "4\tbell\\x07.htm\n")) << list.out;

  // --cat takes a name as --list shows it, and as the help file holds it.
  for (const std::string& name :
       {std::string("\\x1B[2Jclear.htm"), std::string("\x1B[2Jclear.htm")}) {
    // --cat must find the entry from the escaped form as well as from the raw name.
    const CliResult cat = RunCli(dir, {"--cat", help, name});
    EXPECT_EQ(cat.status, 0) << cat.err;
    EXPECT_EQ(cat.out, "clear");
  }
  EXPECT_EQ(RunCli(dir, {"--cat", help, "bell\\x07.htm"}).out, "bell");
  // The error line echoes the requested name escaped too.
  const CliResult missing = RunCli(dir, {"--cat", help, "\x1B[2Jnope"});
  EXPECT_EQ(missing.err,
            "tarvolin-cli: " + help + ": \\x1B[2Jnope: no such file in the help file\n");
}

// Runs the program on a pseudo-terminal (standard output and error both)
// and returns all it printed there, as a user would see it.
std::string RunOnTerminal(const std::vector<std::string>& args) {
  // grantpt and unlockpt must succeed before the slave named by ptsname can be opened; on failure
  // an empty result makes the caller's checks fail.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  EXPECT_GE(master, 0);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return {};
  const std::string terminal = ptsname(master);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The slave becomes descriptor 1 and descriptor 2 is a copy of it, so both streams reach one
  // terminal; O_NOCTTY keeps it from becoming the child's controlling terminal, and the child
  // closes its copy of the master.
  posix_spawn_file_actions_addopen(&actions, 1, terminal.c_str(), O_RDWR | O_NOCTTY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addclose(&actions, master);
  std::vector<std::string> strings = {kCli};
  strings.insert(strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // data() gives a writable char* into strings that stay alive until after posix_spawn.
  for (std::string& text : strings) argv.push_back(text.data());
  argv.push_back(nullptr);
  // Without colour, every escape sequence on the screen is the line's own
  // "clear to the end of the line".
  std::vector<std::string> environment = {"NO_COLOR=1"};
  // NO_COLOR comes first, then every inherited entry is copied unchanged.
  for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
  std::vector<char*> envp;
  for (std::string& text : environment) envp.push_back(text.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, kCli.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  std::string shown;
  char buffer[4096];
  // Read until the program has gone and the terminal reports its end.
  for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) {
    // On Linux, reading the master fails with EIO once every slave descriptor is closed, which
    // ends the loop just as 0 would.
    shown.append(buffer, static_cast<std::size_t>(n));
  }
  close(master);
  int raw = 0;
  // waitpid reaps the child once its output has been read.
  waitpid(pid, &raw, 0);
  return shown;
}

TEST(CliTest, OnATerminalOnlyTheProgressLineSendsControlCodes) {
  // The probe lets the test skip, instead of failing, where no pseudo-terminal can be opened.
  const int probe = posix_openpt(O_RDWR | O_NOCTTY);
  if (probe < 0) GTEST_SKIP() << "no pseudo-terminal can be opened here";
  close(probe);
  test::TempDir dir;
  const std::string help = WriteHostileHelpFile(dir).string();
  std::string shown = RunOnTerminal({"-menu", help, (dir / "out").string()});
  // The first name drawn is the first entry, whose name clears the screen.
  EXPECT_TRUE(Contains(shown, "\\x1B[2Jclear.htm")) << shown;
  EXPECT_TRUE(Contains(shown, "CHM名称: Evil\\x1B]0;owned\\x07\\x1B[2J\\xC2\\x9B31m")) << shown;
  // Every ESC[K, the progress line's "clear to the end of the line", is removed; any control byte
  // left would be a raw one from the help file.
  for (std::size_t at; (at = shown.find("\x1B[K")) != std::string::npos;) shown.erase(at, 3);
  EXPECT_FALSE(HasRawControls(shown)) << shown;
}

// The progress line keeps its own cursor control and shows the name escaped.
TEST(CliTest, ProgressLineShowsNamesEscaped) {
  // A temporary file stands where the terminal would be; terminal = true forces drawing, width 200
  // leaves room for the whole name, and a zero interval draws on the first update.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::tmpfile(), &std::fclose);
  ASSERT_TRUE(out);
  cli::ProgressStyle style;
  style.terminal = true;
  style.width = 200;
  style.min_interval = std::chrono::milliseconds(0);
  cli::ProgressPrinter printer(out.get(), style);
  // The maximum is set before the current file so the progress line has a total to show.
  cli::ConsoleHost host(printer);
  host.SetProgressMax(2);
  host.SetCurrentFile("\\html\\\x1B]0;owned\x07.htm");
  // Rewinding lets the test read back everything the printer wrote.
  std::rewind(out.get());
  std::string shown;
  for (int ch = std::fgetc(out.get()); ch != EOF; ch = std::fgetc(out.get()))
    shown += static_cast<char>(ch);
  // The line must start with CR and ESC[K, back to column 0 then erase; with exactly one ESC in
  // all, the name's own ESC must have been escaped.
  EXPECT_EQ(shown.rfind("\r\x1B[K", 0), 0u) << "the line is overprinted";
  EXPECT_EQ(std::count(shown.begin(), shown.end(), '\x1B'), 1) << shown;
  EXPECT_TRUE(Contains(shown, "\\html\\\\x1B]0;owned\\x07.htm")) << shown;
}

// A home for --view: its cache and config folders in dir, and an xdg-open
// on the PATH that notes what it was asked to open (in dir/opened).
std::string ViewEnvironment(const test::TempDir& dir) {
  // The script appends its first argument to dir/opened; owner_all gives it the execute bit it
  // needs to run.
  test::WriteFileBytes(dir / "bin" / "xdg-open",
                       "#!/bin/sh\necho \"$1\" >> " + Quote((dir / "opened").string()) + "\n");
  fs::permissions(dir / "bin" / "xdg-open", fs::perms::owner_all);
  // Cache and config are moved into dir, and dir/bin goes first on PATH so this xdg-open is found
  // before any other.
  return "XDG_CACHE_HOME=" + Quote((dir / "cache").string()) +
         " XDG_CONFIG_HOME=" + Quote((dir / "config").string()) +
         " PATH=" + Quote((dir / "bin").string() + ":" + std::getenv("PATH"));
}

// What the stand-in xdg-open was asked to open, once it has run.
std::string Opened(const test::TempDir& dir, std::size_t lines) {
  // Polls up to 100 times at 50 ms, about 5 seconds, for at least lines lines, since the opener
  // can still be running after the program has exited.
  for (int wait = 0; wait < 100; ++wait) {
    if (fs::exists(dir / "opened")) {
      const std::string text = test::ReadFileBytes(dir / "opened");
      if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= lines)
        return text;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // After the wait whatever is there is returned, so a failing check shows the partial contents.
  return fs::exists(dir / "opened") ? test::ReadFileBytes(dir / "opened") : std::string();
}

TEST(CliTest, ViewMakesTheReadingCopyOnceAndOpensIt) {
  test::TempDir dir;
  const std::string env = ViewEnvironment(dir);
  fs::create_directory(dir / "help");
  fs::copy_file(Fixture("sitemap"), dir / "help" / "sitemap.chm");
  const CliResult first = RunCli(dir, {"--view", "help/sitemap.chm"}, env);
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.err, "");
  // The output is "reading copy: PATH\n"; the substr below drops the prefix and the final newline.
  const std::string prefix = "reading copy: ";
  ASSERT_EQ(first.out.rfind(prefix, 0), 0u) << first.out;
  const fs::path page = first.out.substr(prefix.size(), first.out.size() - prefix.size() - 1);
  // The page lies two levels under cache/tarvolin/view: one folder per copy, with the decoded help
  // file inside it.
  EXPECT_EQ(page.parent_path().parent_path(), dir / "cache" / "tarvolin" / "view");
  EXPECT_TRUE(fs::is_regular_file(page.parent_path() / "sitemap" / "html" / "intro.htm"));
  EXPECT_EQ(Opened(dir, 1), page.string() + "\n");
  // Nothing beside the help file or in the current folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "help"), fs::directory_iterator()), 1);
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "help" || name == "cache" || name == "bin" || name == "opened") << name;
  }

  // Again: the same copy, not decoded anew (a file put into it stays).
  test::WriteFileBytes(page.parent_path() / "mark", "");
  // A mark file was put into the copy above; given the absolute path this time, the same copy must
  // be found and the mark kept.
  const CliResult again = RunCli(dir, {"--view", (dir / "help" / "sitemap.chm").string()}, env);
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, first.out);
  EXPECT_TRUE(fs::exists(page.parent_path() / "mark"));
  EXPECT_EQ(Opened(dir, 2), page.string() + "\n" + page.string() + "\n");

  // Changed: decoded anew into the same place.
  fs::last_write_time(dir / "help" / "sitemap.chm",
                      fs::last_write_time(dir / "help" / "sitemap.chm") + std::chrono::seconds(9));
  // The help file's modification time moves 9 seconds forward; the copy is decoded anew into the
  // same place, so the mark disappears.
  EXPECT_EQ(RunCli(dir, {"--view", "help/sitemap.chm"}, env).out, first.out);
  EXPECT_FALSE(fs::exists(page.parent_path() / "mark"));
  // The opener's process holds the copy's lock from its fork to its exec:
  // once it has run, the copy is no longer in use.
  const std::string opened = Opened(dir, 3);
  // Exactly three lines: one opening per --view run, none repeated.
  EXPECT_EQ(std::count(opened.begin(), opened.end(), '\n'), 3) << opened;

  // All three runs used one copy, so --clear reports 1 removed.
  const CliResult clear = RunCli(dir, {"--view", "--clear"}, env);
  EXPECT_EQ(clear.status, 0) << clear.err;
  EXPECT_TRUE(Contains(clear.out, "1 reading copy removed")) << clear.out;
  // The view folder is left with nothing in it.
  EXPECT_TRUE(fs::is_empty(dir / "cache" / "tarvolin" / "view"));
}

// Each name is run both as a plain decode and with --view; --view must exit with 2 and give the
// same standard error.
TEST(CliTest, ViewOfAFileThatCannotBeReadGivesTheDecodingReasonAndLeavesNoCopy) {
  test::TempDir dir;
  const std::string env = ViewEnvironment(dir);
  test::WriteFileBytes(dir / "text.chm", "not a help file");
  fs::create_directory(dir / "folder.chm");
  ASSERT_EQ(::mkfifo((dir / "pipe.chm").c_str(), 0600), 0);
  for (const std::string name : {"text.chm", "folder.chm", "pipe.chm", "missing.chm"}) {
    const CliResult decode = RunCli(dir, {name});
    const CliResult view = RunCli(dir, {"--view", name}, env);
    EXPECT_EQ(view.status, 2) << name;
    EXPECT_EQ(view.err, decode.err) << name;
  }
  EXPECT_FALSE(fs::exists(dir / "opened"));
  // Only .lock files may remain in the view folder; no copy was left behind.
  if (fs::exists(dir / "cache" / "tarvolin" / "view")) {
    for (const auto& entry : fs::directory_iterator(dir / "cache" / "tarvolin" / "view"))
      EXPECT_EQ(entry.path().extension(), ".lock") << entry.path();
  }
}

// A file named cache blocks the cache folder, and view.conf holds a value that is not a number, so
// two warnings are expected.
TEST(CliTest, ViewWithACacheFolderThatCannotBeMadeUsesATemporaryFolderAndSaysSo) {
  test::TempDir dir;
  std::string env = ViewEnvironment(dir);
  test::WriteFileBytes(dir / "cache", "a file where the cache folder would go");
  test::WriteFileBytes(dir / "config" / "tarvolin" / "view.conf", "max-copies = few\n");
  // Despite both warnings the view succeeds, with status 0, from a temporary folder.
  const CliResult result = RunCli(dir, {"--view", Fixture("sitemap")}, env);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(Contains(result.err, "view.conf:1: max-copies needs a number")) << result.err;
  EXPECT_TRUE(Contains(result.err, "cannot use the cache folder")) << result.err;
  const std::string prefix = "reading copy: " + fs::temp_directory_path().string() + "/";
  ASSERT_EQ(result.out.rfind(prefix, 0), 0u) << result.out;
  // The first part of the path after the temporary folder is the copy's own folder, which the
  // warning must name.
  const fs::path copy = fs::path(result.out.substr(prefix.size())).begin()->string();
  EXPECT_TRUE(Contains(result.err, (fs::temp_directory_path() / copy).string())) << result.err;
  // The copy lies outside dir, so it is removed here.
  fs::remove_all(fs::temp_directory_path() / copy);
  // The blocking file is still there and unchanged.
  EXPECT_EQ(test::ReadFileBytes(dir / "cache"), "a file where the cache folder would go");
}

}  // namespace
}  // namespace tarvolin
