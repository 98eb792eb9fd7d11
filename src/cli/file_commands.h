#pragma once
// The commands that look into a help file without decoding it to disk:
// --info, --list, --test and --cat. Each takes its arguments (without the
// command's own name) and returns the exit status.

#include <string>
#include <vector>

namespace tarvolin {
class ChmReader;
}

namespace tarvolin::cli {

// The file's name, title, size and number of internal files.
int RunInfo(const std::vector<std::string>& args);
// One line per internal file in list order: its size, a tab, its path with
// "/" between names and no leading "/", control characters escaped.
int RunList(const std::vector<std::string>& args);
// Decodes every internal file and writes nothing; 1 when some failed.
int RunTest(const std::vector<std::string>& args);
// The bytes of one internal file on standard output; the path may be given
// as --list shows it.
int RunCat(const std::vector<std::string>& args);

// With TARVOLIN_FRAME_COUNT set in the environment: "frames decoded: N of M"
// on standard error, N counting every frame of the compressed section this
// process decoded (so far), M the frames the section holds. For benchmarks.
void ReportFramesDecoded(const ChmReader& reader);

}  // namespace tarvolin::cli
