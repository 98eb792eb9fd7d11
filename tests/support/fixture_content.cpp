/*
 * Generates the two fixture projects from fixed-seed splitmix64 streams. LargeFixtureContent mixes
 * word text, random bytes, single-byte runs, copies of earlier output and little-endian counters
 * until it reaches its target size. ManyFixtureFiles makes an index page plus thousands of small
 * pages spread over folders, and GeneratedFixtureProject lists their paths in a project file.
 * Every helper draws from the Prng passed to it, so the number and order of draws decide all later
 * bytes.
 */
#include "fixture_content.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

namespace tarvolin::test {
namespace {

// A small fixed generator (splitmix64): std::mt19937 would do as well, but
// the distributions of <random> differ between standard libraries, and the
// compiled help files must match the content on every machine.
class Prng {
 public:
  explicit Prng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // A number in [low, high].
  std::size_t Between(std::size_t low, std::size_t high) {
    // Inclusive on both ends: Between(2000, 24000) picks among 22001 values.
    return low + static_cast<std::size_t>(Next() % (high - low + 1));
  }

 private:
  std::uint64_t state_;
};

constexpr std::array<const char*, 40> kWords = {
    "storage",  "stream", "folder",     "page",    "contents", "index",  "window", "reset",
    "interval", "block",  "decoder",    "help",    "file",     "title",  "menu",   "tree",
    "the",      "a",      "of",         "and",     "to",       "in",     "is",     "with",
    "every",    "byte",   "frame",      "literal", "match",    "offset", "length", "table",
    "quickly",  "slowly", "compressed", "plain",   "system",   "record", "entry",  "chunk"};

// Appends whole words until at least `length` bytes are added, then cuts back to exactly `length`,
// so the last word may be cut off. Each word costs one draw. A 1-in-9 draw ends a sentence after a
// word, and a quarter of those endings add a line break.
void AppendText(std::string& out, Prng& prng, std::size_t length) {
  const std::size_t end = out.size() + length;
  bool sentence_start = true;
  while (out.size() < end) {
    std::string word = kWords[prng.Next() % kWords.size()];
    // Every word is lowercase ASCII, so the shift gives its capital.
    if (sentence_start) word[0] = static_cast<char>(word[0] - 'a' + 'A');
    out += word;
    sentence_start = prng.Next() % 9 == 0;
    if (sentence_start)
      out += prng.Next() % 4 == 0 ? ".\r\n" : ". ";
    else
      out += ' ';
  }
  out.resize(end);
}

void AppendRandom(std::string& out, Prng& prng, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) out += static_cast<char>(prng.Next() & 0xFF);
}

// A copy of earlier bytes: near ones fall inside the decoder's window, far
// ones do not and must be coded again.
void AppendRepeat(std::string& out, Prng& prng, std::size_t length) {
  // With too little output to copy from, text of the same length is written instead, which uses a
  // different number of draws.
  if (out.size() < length) return AppendText(out, prng, length);
  // The source start lies in [0, size - length], so the copy stays inside earlier bytes.
  const std::size_t from = prng.Next() % (out.size() - length + 1);
  for (std::size_t i = 0; i < length; ++i) out += out[from + i];
}

// Little-endian counters: structured binary data with 0xE8 bytes among it.
void AppendCounters(std::string& out, Prng& prng, std::size_t length) {
  std::uint32_t value = static_cast<std::uint32_t>(prng.Next());
  // Only whole 4-byte counters are written, so a length of 403 adds 400 bytes.
  while (length >= 4) {
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
    value += 0xE8;
    length -= 4;
  }
}

std::string Page(const std::string& title, const std::string& body) {
  return "<html>\r\n<head><title>" + title + "</title></head>\r\n<body>\r\n<h1>" + title +
         "</h1>\r\n" + body + "</body>\r\n</html>\r\n";
}

// format must take one size_t: "page%04zu" with 7 gives "page0007".
std::string Number(const char* format, std::size_t value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

std::string LargeFixtureContent() {
  // Not a multiple of the 32 KiB frame, so the last frame is a short one.
  constexpr std::size_t kSize = 6 * 1024 * 1024 + 4321;
  Prng prng(0x7A72766F6C696E01ull);
  std::string out;
  // Reserves beyond kSize because the last piece may overshoot by up to 48000 bytes before the
  // final resize.
  out.reserve(kSize + 64 * 1024);
  while (out.size() < kSize) {
    // A ten-way draw: half the pieces are text, two in ten are random bytes, and one each is a
    // single-byte run, a repeat or counters.
    switch (prng.Next() % 10) {
      case 0:
      case 1:
      case 2:
      case 3:
      case 4:
        AppendText(out, prng, prng.Between(2000, 24000));
        break;
      case 5:
      case 6:
        AppendRandom(out, prng, prng.Between(1000, 48000));
        break;
      case 7:
        out.append(prng.Between(300, 6000), static_cast<char>(prng.Next() & 0xFF));
        break;
      case 8:
        AppendRepeat(out, prng, prng.Between(100, 3000));
        break;
      default:
        AppendCounters(out, prng, prng.Between(400, 8000));
        break;
    }
  }
  // Cuts the overshoot, leaving exactly 6291456 + 4321 = 6295777 bytes.
  out.resize(kSize);
  return out;
}

std::vector<FixtureFile> ManyFixtureFiles() {
  constexpr std::size_t kCount = 2300;
  constexpr std::array<const char*, 5> kFolders = {"api/", "guide/", "guide/advanced/", "ref/",
                                                   "ref/tables/"};
  Prng prng(0x7A72766F6C696E02ull);
  std::vector<FixtureFile> files;
  files.reserve(kCount + 1);
  files.push_back({"index.htm", Page("Many pages", "<p>An index of " + std::to_string(kCount) +
                                                       " small pages.</p>\r\n")});
  for (std::size_t i = 0; i < kCount; ++i) {
    // Folders cycle with i: 0 api/, 1 guide/, 2 guide/advanced/, 3 ref/, 4 ref/tables/.
    const std::string folder = kFolders[i % kFolders.size()];
    // Some names in capitals, so that the directory's case-folded order
    // differs from plain byte order.
    const bool capital = i % 13 == 0;
    // i = 13 gives "ref/Page0013.HTM" and i = 17 gives "guide/advanced/page0017.txt". i = 0 is
    // capital, text and empty at once: "api/Page0000.txt".
    const bool text = i % 17 == 0;
    std::string name = Number(capital ? "Page%04zu" : "page%04zu", i);
    name += text ? ".txt" : (capital ? ".HTM" : ".htm");
    std::string body;
    // Empty files draw nothing from the generator, so this rule also shapes the text of every
    // later page.
    if (i % 101 != 0) {  // every 101st file is empty
      std::string paragraph;
      AppendText(paragraph, prng, prng.Between(40, 900));
      body = text ? paragraph + "\r\n"
                  : Page("Page " + std::to_string(i), "<p>" + paragraph + "</p>\r\n");
    }
    files.push_back({folder + name, std::move(body)});
  }
  return files;
}

std::vector<FixtureFile> GeneratedFixtureFiles(const std::string& fixture) {
  if (fixture == "large") {
    return {{"index.htm", Page("Large", "<p>One big file of several megabytes.</p>\r\n")},
            {kLargeFixturePath, LargeFixtureContent()}};
  }
  if (fixture == "many") return ManyFixtureFiles();
  throw std::invalid_argument("no generated fixture named \"" + fixture + "\"");
}

std::string GeneratedFixtureProject(const std::string& fixture) {
  std::string project = "[OPTIONS]\nCompatibility=1.1 or later\nCompiled file=" + fixture +
                        ".chm\nDefault topic=index.htm\nDisplay compile progress=No\n"
                        "Language=0x409 English (United States)\nTitle=Generated " +
                        fixture + "\n\n[FILES]\n";
  // Generates every file's content just to read the paths, which for "large" means the whole big
  // file. Unknown names throw from GeneratedFixtureFiles.
  for (const FixtureFile& file : GeneratedFixtureFiles(fixture)) project += file.path + "\n";
  return project;
}

}  // namespace tarvolin::test
