// Every compiled test help file, read back through the storage component
// and compared byte for byte with the sources it was compiled from.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/utf.h"
#include "storage/its_storage.h"
#include "support/fixture_content.h"
#include "support/temp_dir.h"

namespace tarvolin {
namespace {

namespace fs = std::filesystem;

const fs::path kData = TARVOLIN_TEST_DATA;
const fs::path kSamples = kData / ".." / ".." / "samples";

// UTF-8 <-> UTF-16 for the names in this test, which are all valid UTF-8.
std::u16string Utf16(std::string_view text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<std::uint8_t>(text[i]);
    const int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    char32_t c = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) c = (c << 6) | (static_cast<std::uint8_t>(text[i + k]) & 0x3F);
    i += 1 + extra;
    if (c >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

std::string Utf8(std::u16string_view text) { return codepage::Utf16ToUtf8(text); }

fs::path Utf8Path(const std::string& text) {
  return fs::path(std::u8string(text.begin(), text.end()));
}

// Where a fixture's compiled file and its project folder lie.
struct FixtureFiles {
  fs::path chm;
  fs::path project_dir;  // empty for a generated fixture
  std::string project;   // the .hhp's file name
};

FixtureFiles Locate(const std::string& name) {
  if (name == "sample")
    return {kSamples / "tarvolin-sample.chm", kSamples / "src", "tarvolin-sample.hhp"};
  if (name == "large" || name == "many") return {kData / "chm" / (name + ".chm"), {}, {}};
  return {kData / "chm" / (name + ".chm"), kData / "chm-src" / name, name + ".hhp"};
}

// The streams a fixture must hold: internal path ("/" + the [FILES] line,
// and the contents file) -> the source's bytes.
std::map<std::string, std::string> ExpectedStreams(const std::string& name) {
  std::map<std::string, std::string> expected;
  const FixtureFiles where = Locate(name);
  if (where.project_dir.empty()) {
    for (auto& file : test::GeneratedFixtureFiles(name))
      expected["/" + file.path] = std::move(file.bytes);
    return expected;
  }
  const std::string project = test::ReadFileBytes(where.project_dir / where.project);
  bool in_files = false;
  std::size_t start = 0;
  while (start < project.size()) {
    std::size_t end = project.find('\n', start);
    if (end == std::string::npos) end = project.size();
    std::string line = project.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::string source;
    if (line.front() == '[') {
      in_files = line == "[FILES]";
    } else if (in_files) {
      source = line;
    } else if (line.starts_with("Contents file=")) {
      source = line.substr(std::string_view("Contents file=").size());
    }
    if (!source.empty())
      expected["/" + source] = test::ReadFileBytes(where.project_dir / Utf8Path(source));
  }
  return expected;
}

std::unique_ptr<IStorage> OpenHelpFile(const fs::path& chm) {
  CoInitialize(nullptr);
  auto its = CoCreateInstance(CLSID_ITStorage, nullptr, kInprocServer, IID_ITStorage);
  return its->StgOpenStorage(chm.u16string(), nullptr, kModeShareDenyWrite, nullptr, 0);
}

// Reads a whole stream in requests of the given size, checking the read
// contract on the way: every request is filled until the end, a short read
// happens only there, and a read at the end delivers 0 bytes.
std::string ReadAll(IStream& stream, std::uint32_t request) {
  std::string bytes;
  std::vector<char> buffer(request);
  for (;;) {
    std::uint32_t got = request + 1;
    stream.Read(buffer.data(), request, &got);
    EXPECT_LE(got, request);
    if (got > request) break;
    bytes.append(buffer.data(), got);
    if (got < request) break;
  }
  std::uint32_t after_end = 1;
  stream.Read(buffer.data(), request, &after_end);
  EXPECT_EQ(after_end, 0u) << "a read after the end delivered bytes";
  EXPECT_EQ(bytes.size(), stream.Size());
  return bytes;
}

struct Walked {
  std::map<std::string, std::string> streams;  // "/a/b.htm" -> bytes
  std::set<std::string> storages;              // "/a/"
};

// Walks the whole tree the way the help-file reader does: enumerate, open
// every sub-storage by the name returned, read every stream in 64-byte requests.
void Walk(IStorage& storage, const std::string& prefix, Walked& out) {
  auto elements = storage.EnumElements(0, nullptr, 0);
  STATSTG element;
  std::uint32_t fetched = 0;
  while (elements->Next(1, &element, &fetched) == kOk) {
    ASSERT_EQ(fetched, 1u);
    ASSERT_FALSE(element.pwcsName.empty());
    const std::string path = prefix + "/" + Utf8(element.pwcsName);
    if (element.type == kTypeStorage) {
      EXPECT_TRUE(out.storages.insert(path + "/").second) << "storage listed twice: " << path;
      auto sub = storage.OpenStorage(element.pwcsName, nullptr, kModeShareDenyWrite, nullptr, 0);
      Walk(*sub, path, out);
    } else {
      auto stream = storage.OpenStream(element.pwcsName, nullptr, kModeShareExclusive, 0);
      EXPECT_EQ(stream->Size(), element.cbSize) << path;
      EXPECT_FALSE(out.streams.contains(path)) << "stream listed twice: " << path;
      out.streams[path] = ReadAll(*stream, 64);
    }
    CoTaskMemFree(element);
  }
  EXPECT_EQ(fetched, 0u);
}

// The help-system files chmcmd adds to every help file on its own.
bool IsCompilerFile(const std::string& path) {
  return path.starts_with("/#") || path.starts_with("/$") || path == "/_#_README_#_";
}

// "/html/intro.htm" -> "\html\intro.htm", the form the help-file reader
// hands to the root storage whole.
std::u16string BackslashPath(const std::string& path) {
  std::u16string out = Utf16(path);
  for (char16_t& c : out) {
    if (c == u'/') c = u'\\';
  }
  return out;
}

class FixtureTest : public ::testing::TestWithParam<std::string> {};

TEST_P(FixtureTest, EveryStreamMatchesItsSource) {
  const std::map<std::string, std::string> expected = ExpectedStreams(GetParam());
  ASSERT_FALSE(expected.empty());
  auto root = OpenHelpFile(Locate(GetParam()).chm);
  Walked walked;
  Walk(*root, "", walked);

  std::set<std::string> user_streams;
  for (const auto& [path, bytes] : walked.streams) {
    if (!IsCompilerFile(path)) user_streams.insert(path);
  }
  std::set<std::string> expected_paths;
  for (const auto& [path, bytes] : expected) expected_paths.insert(path);
  EXPECT_EQ(user_streams, expected_paths);
  EXPECT_TRUE(walked.streams.contains("/#SYSTEM"));

  for (const auto& [path, bytes] : expected) {
    SCOPED_TRACE(path);
    auto found = walked.streams.find(path);
    if (found != walked.streams.end()) {
      EXPECT_EQ(found->second.size(), bytes.size());
      EXPECT_TRUE(found->second == bytes) << "content differs from the source";
    }
    // Every folder on the way is a storage of the tree.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
      EXPECT_TRUE(walked.storages.contains(path.substr(0, slash + 1))) << path.substr(0, slash + 1);
    }
    // The same bytes by the whole backslash path on the root.
    auto stream = root->OpenStream(BackslashPath(path), nullptr, kModeShareExclusive, 0);
    EXPECT_TRUE(ReadAll(*stream, 64) == bytes) << "content by the whole path differs";
  }
}

INSTANTIATE_TEST_SUITE_P(Compiled, FixtureTest,
                         ::testing::Values("sitemap", "nested", "cjk", "sizes", "pages", "hostile",
                                           "nocontents", "large", "many", "sample"));

// The reader counts on the exact sequence of read counts at the end of a
// stream: a count below 64 ends its loop.
TEST(FixtureReads, SixtyFourByteRequestsEndAsTheReaderExpects) {
  struct Case {
    const char16_t* path;
    std::vector<std::uint32_t> counts;
  };
  const Case cases[] = {
      {u"\\data\\empty.txt", {0}},
      {u"\\data\\exact64.txt", {64, 0}},
      {u"\\data\\exact100.txt", {64, 36}},
      {u"\\data\\exact128.htm", {64, 64, 0}},
  };
  auto root = OpenHelpFile(Locate("sizes").chm);
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.path));
    auto stream = root->OpenStream(c.path, nullptr, kModeShareExclusive, 0);
    std::vector<std::uint32_t> counts;
    char buffer[64];
    std::uint32_t got = 64;
    while (got == 64 && counts.size() < 8) {
      stream->Read(buffer, 64, &got);
      counts.push_back(got);
    }
    EXPECT_EQ(counts, c.counts);
  }
}

// Request sizes that cut frames, reset intervals and cache spans at
// different places than the 64-byte reads do.
TEST(FixtureReads, LargeStreamReadsTheSameInAnyRequestSize) {
  const std::string expected = test::LargeFixtureContent();
  auto root = OpenHelpFile(Locate("large").chm);
  for (std::uint32_t request : {4093u, 65536u, 1u << 20, 8u << 20}) {
    SCOPED_TRACE(request);
    auto stream = root->OpenStream(BackslashPath("/" + std::string(test::kLargeFixturePath)),
                                   nullptr, kModeShareExclusive, 0);
    EXPECT_TRUE(ReadAll(*stream, request) == expected);
  }
}

// The walk order decides which contents file the contents reader keeps (the
// last one met), so the root's elements must come in directory order:
// case-folded, storages in place among the streams.
TEST(FixtureWalk, RootElementsComeInDirectoryOrder) {
  auto root = OpenHelpFile(Locate("pages").chm);
  auto elements = root->EnumElements(0, nullptr, 0);
  std::vector<std::string> names;
  STATSTG element;
  std::uint32_t fetched = 0;
  while (elements->Next(1, &element, &fetched) == kOk) {
    names.push_back(Utf8(element.pwcsName) + (element.type == kTypeStorage ? "/" : ""));
  }
  const std::vector<std::string> expected = {
      "#IDXHDR", "#ITBITS", "#STRINGS", "#SYSTEM", "$OBJINST", "_#_README_#_", "a.hhc", "a.htm",
      "B.HTML",  "c.Htm",   "d.htmx",   "e.shtml", "f.txt",    "noext",        "sub/",  "x.htm/"};
  EXPECT_EQ(names, expected);
}

// Names that the help file does not hold, or that name the other kind of
// element, fail with the component's error rather than with an empty result.
TEST(FixtureWalk, MissingOrMismatchedNamesFail) {
  auto root = OpenHelpFile(Locate("sitemap").chm);
  EXPECT_THROW(root->OpenStream(u"missing.htm", nullptr, kModeShareExclusive, 0), StorageError);
  EXPECT_THROW(root->OpenStream(u"\\html\\missing.htm", nullptr, kModeShareExclusive, 0),
               StorageError);
  EXPECT_THROW(root->OpenStream(u"html", nullptr, kModeShareExclusive, 0), StorageError);
  EXPECT_THROW(root->OpenStorage(u"toc.hhc", nullptr, kModeShareDenyWrite, nullptr, 0),
               StorageError);
  EXPECT_THROW(root->OpenStorage(u"nothere", nullptr, kModeShareDenyWrite, nullptr, 0),
               StorageError);
  try {
    root->OpenStream(u"missing.htm", nullptr, kModeShareExclusive, 0);
  } catch (const StorageError& e) {
    EXPECT_TRUE(Failed(e.ErrorCode()));
    EXPECT_STRNE(e.what(), "");
  }
}

}  // namespace
}  // namespace tarvolin
